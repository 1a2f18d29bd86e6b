#include "PLATFORM/SDL/CSdlPlatform.h"

#include "PLATFORM/ConsoleMessageBox.h"
#include "PLATFORM/SDL/CSdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace navarel::platform {

namespace {

// The window an SDL event belongs to; 0 for events of no window.
std::uint32_t WindowIdOf(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

constexpr const char* NoDisplayMessage =
    "no display: neither DISPLAY nor WAYLAND_DISPLAY names one that can be opened; run with --headless to play "
    "without a window";

Uint32 MessageBoxFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::None: return 0;
    case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    }
    return 0;
}

}  // namespace

CSdlPlatform::CSdlPlatform(std::string& error)
{
    // SDL's quit event comes only from signals and the session then, and it
    // closes the main window like its close button does.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that brings the window to the front is also a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The software renderer's frames go to the window through the window
    // system's own shared-memory images. Left to itself SDL would route them
    // through an OpenGL texture, which loads a whole GL stack and its threads
    // (tens of megabytes, a software rasteriser where no GPU is) only to copy
    // a finished picture. An accelerated back end makes its own context and
    // does not use the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL would fall back to drawing off screen, and the
    // game would run where nobody sees it; a driver chosen on purpose through
    // SDL_VIDEODRIVER is taken as it is.
    const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = NoDisplayMessage;
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view driverName = driver ? driver : "";
    if (!driverChosen && (driverName == "offscreen" || driverName == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = NoDisplayMessage;
        return;
    }
    m_open = true;
    // Text input runs only while a text field wants it.
    SDL_StopTextInput();
}

CSdlPlatform::~CSdlPlatform()
{
    if (!m_open)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also releases what SDL set up for itself (the
    // session bus connection among it).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

CIntSize CSdlPlatform::GetDesktopSize() const
{
    SDL_DisplayMode mode {};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {};
    return {mode.w, mode.h};
}

std::unique_ptr<IPlatformWindow> CSdlPlatform::CreateWindow(const CWindowParameters& parameters, std::string& error)
{
    auto window = std::make_unique<CSdlWindow>(GetQueue(), parameters, error);
    if (!window->IsOpen())
        return nullptr;
    return window;
}

void CSdlPlatform::GatherEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            if (CPlatformWindowBase* main = GetQueue().GetFirstWindow())
                main->Inject(CInputEvent::Of(InputEventType::Close));
            continue;
        }
        if (const std::uint32_t windowId = WindowIdOf(event)) {
            if (CSdlWindow* window = CSdlWindow::FromSdlWindowId(windowId))
                window->HandleEvent(event);
        }
    }
}

void CSdlPlatform::WaitForEvents(std::uint32_t milliseconds)
{
    // Without an event to fill in, the event stays queued for GatherEvents.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(milliseconds, INT32_MAX)));
}

void CSdlPlatform::ShowMessageBox(
    IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon)
{
    const std::string message(text);
    const std::string title(caption);
    auto* sdlOwner = dynamic_cast<CSdlWindow*>(owner);
    if (SDL_ShowSimpleMessageBox(
            MessageBoxFlags(icon), title.c_str(), message.c_str(), sdlOwner ? sdlOwner->GetSdlWindow() : nullptr) == 0)
        return;
    // Without a way to show the box the text still reaches the user.
    WriteMessageBoxToConsole(text, caption);
}

}  // namespace navarel::platform
