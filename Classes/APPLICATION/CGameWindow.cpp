/*
 * Adds the game window's behaviour on top of CWindow: a sizing hook that keeps the client aspect,
 * a creation that retries at a size fitted to the desktop, and switching the platform window in
 * and out of full screen.
 */
#include "APPLICATION/CGameWindow.h"

#include "PLATFORM/IPlatform.h"
#include "PLATFORM/IPlatformWindow.h"

namespace navarel {

bool CGameWindow::WindowProc(platform::CWindowMessage& message)
{
    // Corrects the rectangle only once the window exists with a positive client size to take the
    // aspect from.
    if (message.m_message == platform::WindowMessage::Sizing && m_fixedAspect && GetHandle() && GetWidth() > 0 &&
        GetHeight() > 0) {
        message.m_rect = KeepAspectWhileSizing(message.m_rect, GetHandle()->GetOuterRect(), message.m_edge, GetWidth(),
            GetHeight(), {GetFrameWidth(), GetFrameHeight()}, m_sizingAxis);
    }
    return true;
}

bool CGameWindow::CreateFitting(int x, int y, int width, int height, int icon, std::string_view className,
    std::string_view title, std::uint32_t style, int showCommand, CWindow* parent)
{
    const CreateFailure failure = CreateWindow(x, y, width, height, icon, className, title, style, showCommand, parent);
    // Any result but LargerThanDesktop is final: true for the other failures, false on success.
    if (failure != CreateFailure::LargerThanDesktop)
        return failure != CreateFailure::None;
    // Create recorded the desktop and the frame of the style.
    const CWindowPlacement fitted =
        FitToDesktop(width, height, {GetDesktopWidth(), GetDesktopHeight()}, {GetFrameWidth(), GetFrameHeight()});
    // A fit with no area leaves the window uncreated and reports failure.
    if (fitted.width <= 0 || fitted.height <= 0)
        return true;
    return Create(fitted.x, fitted.y, fitted.width, fitted.height, icon, className, title, style, showCommand, parent);
}

void CGameWindow::ToggleFullScreen()
{
    platform::IPlatformWindow* window = GetHandle();
    if (!window)
        return;
    // The flag flips before the platform call; from here GetX and GetY answer 0 while full screen.
    m_fullScreen = !m_fullScreen;
    window->SetFullScreen(m_fullScreen);
    if (m_fullScreen)
        return;
    // Back to the window as it was created or last placed.
    const int x = CWindow::GetX();
    const int y = CWindow::GetY();
    window->SetStyle(GetStyle());
    // The outer rectangle is the stored client size plus the style's frame, at the stored
    // position.
    window->SetOuterRect({x, y, x + GetWidth() + GetFrameWidth(), y + GetHeight() + GetFrameHeight()});
    window->Show();
}

void CGameWindow::SetCursorVisible(bool visible)
{
    if (platform::IPlatformWindow* window = GetHandle())
        window->SetCursorVisible(visible);
}

}  // namespace navarel
