/*
 * Implements the platform without a display: the constructor forces SDL's video and audio drivers
 * to the dummy ones before anything starts SDL, windows are checked against the frame size and
 * built as CHeadlessWindow on the shared queue, and message boxes go to the console.
 */
#include "PLATFORM/Headless/CHeadlessPlatform.h"

#include "PLATFORM/ConsoleMessageBox.h"
#include "PLATFORM/Headless/CHeadlessWindow.h"
#include "PLATFORM/WindowStyle.h"

#include <SDL_hints.h>

namespace navarel::platform {

CHeadlessPlatform::CHeadlessPlatform(CIntSize desktop, CIntSize frame) : m_desktop(desktop), m_frame(frame)
{
    // Whatever part of the engine starts SDL later (sound) must not look
    // for a display or a sound card either.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

CIntSize CHeadlessPlatform::GetFrameSize(std::uint32_t bits) const
{
    // Styles without a frame get a zero size, so their client area is the whole outer rectangle.
    return style::HasFrame(bits) ? m_frame : CIntSize {};
}

std::unique_ptr<IPlatformWindow> CHeadlessPlatform::CreateWindow(
    const CWindowParameters& parameters, std::string& error)
{
    const CIntSize frame = GetFrameSize(parameters.m_style);
    // A window narrower or shorter than its frame would have a negative client size.
    if (parameters.m_outer.GetWidth() < frame.width || parameters.m_outer.GetHeight() < frame.height) {
        error = "the window is smaller than its frame";
        return nullptr;
    }
    return std::make_unique<CHeadlessWindow>(GetQueue(), *this, parameters);
}

void CHeadlessPlatform::ShowMessageBox(
    IPlatformWindow*, std::string_view text, std::string_view caption, MessageBoxIcon)
{
    WriteMessageBoxToConsole(text, caption);
}

}  // namespace navarel::platform
