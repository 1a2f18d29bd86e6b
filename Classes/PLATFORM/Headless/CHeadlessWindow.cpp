/*
 * Keeps a headless window's geometry in memory: the client size is the outer rectangle minus the
 * platform's frame size for the current style, and each change is reported through
 * ReportClientSize at once. m_windowedOuter holds the windowed rectangle, so leaving full screen,
 * which covers the whole desktop with no frame, returns to it.
 */
#include "PLATFORM/Headless/CHeadlessWindow.h"

#include "PLATFORM/Headless/CHeadlessPlatform.h"

namespace navarel::platform {

namespace {

CIntSize ClientSize(const CWindowRect& outer, CIntSize frame)
{
    return {outer.GetWidth() - frame.width, outer.GetHeight() - frame.height};
}

}  // namespace

CHeadlessWindow::CHeadlessWindow(
    CMessageQueue& queue, const CHeadlessPlatform& platform, const CWindowParameters& parameters)
    : CPlatformWindowBase(queue, parameters.m_outer,
          ClientSize(parameters.m_outer, platform.GetFrameSize(parameters.m_style)), parameters.m_style,
          parameters.m_title),
      m_platform(platform), m_windowedOuter(parameters.m_outer)
{
}

void CHeadlessWindow::SetStyle(std::uint32_t bits)
{
    SetStyleBits(bits);
    // In full screen the client stays the whole desktop, so a style change alone does not alter
    // it.
    if (!IsFullScreen())
        ReportClientSize(ClientSizeOf(GetOuterRect()));
}

void CHeadlessWindow::SetOuterRect(const CWindowRect& outer)
{
    // While full screen the rectangle is only remembered, and applied when full screen ends.
    m_windowedOuter = outer;
    if (IsFullScreen())
        return;
    SetOuter(outer);
    ReportClientSize(ClientSizeOf(outer));
}

void CHeadlessWindow::SetFullScreen(bool fullScreen)
{
    if (fullScreen == IsFullScreen())
        return;
    SetFullScreenFlag(fullScreen);
    const CIntSize desktop = m_platform.GetDesktopSize();
    const CWindowRect outer = fullScreen ? CWindowRect {0, 0, desktop.width, desktop.height} : m_windowedOuter;
    SetOuter(outer);
    ReportClientSize(fullScreen ? desktop : ClientSizeOf(outer));
}

void CHeadlessWindow::Show()
{
    SetVisibleFlag(true);
    // Showing gains the focus at once, delivered as an input event like any other.
    ProcessInput(CInputEvent::Of(InputEventType::FocusGained));
}

void CHeadlessWindow::WarpCursor(CIntPoint client)
{
    ProcessInput(CInputEvent::Move(client));
}

CIntSize CHeadlessWindow::ClientSizeOf(const CWindowRect& outer) const
{
    return ClientSize(outer, m_platform.GetFrameSize(GetStyle()));
}

}  // namespace navarel::platform
