/*
 * Wraps one SDL window for the platform layer. The window is created hidden with flags taken from
 * the style bits. SDL's keyboard, mouse, text and window events become input events and geometry
 * reports of the shared base, and software-rendered frames are copied into the window surface.
 * Each SDL window carries a pointer back to its object under WindowDataName, which FromSdlWindowId
 * reads so the event loop can hand each event to HandleEvent. Setters change SDL first and then
 * record the rectangle and report its size to the base, except that in full screen only SDL gets
 * the rectangle. CreateGpuDevice swaps in an OpenGL-capable window the first time one is needed.
 */
#include "PLATFORM/SDL/CSdlWindow.h"

#include "PLATFORM/SDL/CGlDevice.h"
#include "PLATFORM/SDL/SdlKeyMap.h"
#include "PLATFORM/WindowStyle.h"

#include <SDL_clipboard.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <string>

namespace navarel::platform {

namespace {

// Key under which each SDL window stores its CSdlWindow pointer; the constructor and
// RecreateForOpenGl set it, and FromSdlWindowId reads it.
constexpr const char* WindowDataName = "navarel.window";

Uint32 WindowFlags(std::uint32_t bits)
{
    // Every window starts hidden, so it appears only when Show is called; a style without a frame
    // adds borderless, and a resizable style adds SDL_WINDOW_RESIZABLE.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!style::HasFrame(bits))
        flags |= SDL_WINDOW_BORDERLESS;
    if (style::IsResizable(bits))
        flags |= SDL_WINDOW_RESIZABLE;
    return flags;
}

}  // namespace

// On failure m_window stays null, error gets SDL's reason and no back pointer is set; the base
// already holds the rectangle, its size as client size, the style and the title.
CSdlWindow::CSdlWindow(CMessageQueue& queue, const CWindowParameters& parameters, std::string& error)
    : CPlatformWindowBase(queue, parameters.m_outer,
          CIntSize {parameters.m_outer.GetWidth(), parameters.m_outer.GetHeight()}, parameters.m_style,
          parameters.m_title)
{
    const CWindowRect& outer = parameters.m_outer;
    m_window = SDL_CreateWindow(GetTitle().c_str(), outer.left, outer.top, outer.GetWidth(), outer.GetHeight(),
        WindowFlags(parameters.m_style));
    if (!m_window) {
        error = std::string("the window could not be created: ") + SDL_GetError();
        return;
    }
    // Set only after creation succeeded, so FromSdlWindowId resolves this window's id to this
    // object.
    SDL_SetWindowData(m_window, WindowDataName, this);
}

CSdlWindow::~CSdlWindow()
{
    // A failed constructor leaves m_window null, so only a created window is destroyed.
    if (m_window)
        SDL_DestroyWindow(m_window);
}

CSdlWindow* CSdlWindow::FromSdlWindowId(std::uint32_t windowId)
{
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // Null when SDL knows no window of that id, or when that window stores no pointer under the
    // key.
    return window ? static_cast<CSdlWindow*>(SDL_GetWindowData(window, WindowDataName)) : nullptr;
}

void CSdlWindow::SetTitle(std::string_view utf8)
{
    SetTitleText(utf8);
    // SDL gets the base's stored copy, which ends in a null character where a string_view need
    // not.
    SDL_SetWindowTitle(m_window, GetTitle().c_str());
}

void CSdlWindow::SetStyle(std::uint32_t bits)
{
    // Stored first, so GetStyle, which HandleResize reads, agrees with the flags SDL now has.
    SetStyleBits(bits);
    SDL_SetWindowBordered(m_window, style::HasFrame(bits) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_window, style::IsResizable(bits) ? SDL_TRUE : SDL_FALSE);
}

void CSdlWindow::SetOuterRect(const CWindowRect& outer)
{
    // In full screen SDL keeps the rectangle for the return to a window.
    SDL_SetWindowPosition(m_window, outer.left, outer.top);
    SDL_SetWindowSize(m_window, outer.GetWidth(), outer.GetHeight());
    // Only outside full screen is the rectangle recorded and its size reported as the client size,
    // because the client area then equals the rectangle.
    if (IsFullScreen())
        return;
    SetOuter(outer);
    ReportClientSize({outer.GetWidth(), outer.GetHeight()});
}

void CSdlWindow::SetFullScreen(bool fullScreen)
{
    // A call that repeats the current state does nothing.
    if (fullScreen == IsFullScreen())
        return;
    if (fullScreen && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED))
        SDL_RestoreWindow(m_window);
    SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SetFullScreenFlag(fullScreen);
    // The rectangle is read back from SDL after the switch; when entering full screen and the
    // desktop mode is known, it becomes that desktop at the origin, e.g. 1920x1080 gives {0, 0,
    // 1920, 1080}.
    CWindowRect outer = ReadOuterRect();
    SDL_DisplayMode desktop {};
    // A negative display index, which SDL returns on error, falls back to display 0.
    if (fullScreen && SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(m_window), 0), &desktop) == 0)
        outer = CWindowRect {0, 0, desktop.w, desktop.h};
    SetOuter(outer);
    ReportClientSize({outer.GetWidth(), outer.GetHeight()});
}

void CSdlWindow::Show()
{
    SDL_ShowWindow(m_window);
    // Raised as well as shown, so the window comes to the front.
    SDL_RaiseWindow(m_window);
    SetVisibleFlag(true);
}

void CSdlWindow::Hide()
{
    SDL_HideWindow(m_window);
    SetVisibleFlag(false);
}

void CSdlWindow::SetCursorVisible(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    SetCursorVisibleFlag(visible);
}

void CSdlWindow::WarpCursor(CIntPoint client)
{
    SDL_WarpMouseInWindow(m_window, client.x, client.y);
    // SDL reports the move later; the state has it at once, as headless.
    ProcessInput(CInputEvent::Move(client));
}

void CSdlWindow::StartTextInput(const CWindowRect& area)
{
    // SDL_Rect takes a width and height where the window rectangle has right and bottom edges.
    SDL_Rect rect {area.left, area.top, area.GetWidth(), area.GetHeight()};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
    SetTextInputFlag(true);
}

void CSdlWindow::StopTextInput()
{
    SDL_StopTextInput();
    SetTextInputFlag(false);
}

std::string CSdlWindow::GetClipboardText() const
{
    char* text = SDL_GetClipboardText();
    // A null result becomes an empty string; the buffer SDL returned is freed in either case.
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void CSdlWindow::SetClipboardText(std::string_view utf8)
{
    // Copied into a std::string so SDL gets a null-terminated string.
    SDL_SetClipboardText(std::string(utf8).c_str());
}

void CSdlWindow::AcceptSizing(const CWindowRect& outer)
{
    // SDL is moved and resized only when the corrected rectangle differs from the window's actual
    // one; the base gets the rectangle and its size either way.
    if (ReadOuterRect() != outer) {
        SDL_SetWindowPosition(m_window, outer.left, outer.top);
        SDL_SetWindowSize(m_window, outer.GetWidth(), outer.GetHeight());
    }
    SetOuter(outer);
    ReportClientSize({outer.GetWidth(), outer.GetHeight()});
}

void CSdlWindow::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Keys without a virtual code (0) are dropped, and m_repeat marks auto-repeated presses.
        if (const int key = sdl::VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode)) {
            CInputEvent input =
                CInputEvent::Key(event.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp, key);
            input.m_repeat = event.key.repeat != 0;
            ProcessInput(input);
        }
        return;
    case SDL_MOUSEMOTION: ProcessInput(CInputEvent::Move({event.motion.x, event.motion.y})); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The pointer position is reported before the button change, so the state knows where the
        // click happened.
        ProcessInput(CInputEvent::Move({event.button.x, event.button.y}));
        if (const int key = sdl::VirtualKeyFromSdlButton(event.button.button)) {
            ProcessInput(CInputEvent::Key(
                event.type == SDL_MOUSEBUTTONDOWN ? InputEventType::KeyDown : InputEventType::KeyUp, key));
        }
        return;
    case SDL_MOUSEWHEEL: {
        // On flipped wheels SDL's sign is inverted back; a purely horizontal scroll has y of 0 and
        // is dropped.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0)
            ProcessInput(CInputEvent::Notches(notches));
        return;
    }
    case SDL_TEXTINPUT: ProcessInput(CInputEvent::Typed(event.text.text)); return;
    case SDL_TEXTEDITING:
        ProcessInput(CInputEvent::Composing(event.edit.text, event.edit.start, event.edit.length));
        return;
    default: return;
    }
}

void CSdlWindow::HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: ProcessInput(CInputEvent::Of(InputEventType::Close)); return;
    case SDL_WINDOWEVENT_FOCUS_GAINED: ProcessInput(CInputEvent::Of(InputEventType::FocusGained)); return;
    case SDL_WINDOWEVENT_FOCUS_LOST: ProcessInput(CInputEvent::Of(InputEventType::FocusLost)); return;
    case SDL_WINDOWEVENT_SIZE_CHANGED: HandleResize(event.data1, event.data2); return;
    // Exposure posts a Paint message instead of drawing at once.
    case SDL_WINDOWEVENT_EXPOSED: Post(CWindowMessage::Of(WindowMessage::Paint)); return;
    case SDL_WINDOWEVENT_MOVED: {
        // A move that comes with a new size is the user dragging the left or
        // top edge: the size change that follows reports both together.
        const CWindowRect outer = GetOuterRect();
        const CWindowRect actual = ReadOuterRect();
        // Only a move that keeps the size is recorded here, with the stored width and height; e.g.
        // a stored 640x480 moved to (100, 50) becomes {100, 50, 740, 530}. In full screen nothing
        // is recorded.
        if (!IsFullScreen() && actual.GetWidth() == outer.GetWidth() && actual.GetHeight() == outer.GetHeight())
            SetOuter({event.data1, event.data2, event.data1 + outer.GetWidth(), event.data2 + outer.GetHeight()});
        return;
    }
    case SDL_WINDOWEVENT_MAXIMIZED: ReportSizeKind(SizeKind::Maximised); return;
    case SDL_WINDOWEVENT_MINIMIZED: ReportSizeKind(SizeKind::Minimised); return;
    case SDL_WINDOWEVENT_LEAVE: TrackCursorOutside(); return;
    default: return;
    }
}

void CSdlWindow::HandleResize(int width, int height)
{
    const CWindowRect actual = ReadOuterRect();
    // The user counts as sizing only when the window is windowed, resizable and not maximised; the
    // base then gets the actual rectangle to correct, and AcceptSizing applies the result.
    // Otherwise the actual rectangle is stored (outside full screen) and SDL's new size is
    // reported.
    const bool userSizing =
        !IsFullScreen() && style::IsResizable(GetStyle()) && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) == 0;
    if (userSizing) {
        // The procedure may correct the rectangle; AcceptSizing follows.
        ReportUserSizing(actual);
        return;
    }
    if (!IsFullScreen())
        SetOuter(actual);
    ReportClientSize({width, height});
}

void CSdlWindow::TrackCursorOutside()
{
    int globalX = 0;
    int globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(m_window, &windowX, &windowY);
    // Relative to the window's top-left corner, so it may be negative or beyond the client size,
    // e.g. global x 90 with the window at 100 gives -10.
    ProcessInput(CInputEvent::Move({globalX - windowX, globalY - windowY}));
}

CWindowRect CSdlWindow::ReadOuterRect() const
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    // Edge form: right is x + width and bottom is y + height.
    return {x, y, x + width, y + height};
}

void CSdlWindow::Present(const std::uint8_t* pixels, int pitch, int x, int y, int width, int height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || !pixels)
        return;
    // The dirty rectangle is clipped to the surface; e.g. x -10 and width 50 on a 30-wide surface
    // give left 0 and right 30. An empty clip draws nothing.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, surface->w);
    const int bottom = std::min(y + height, surface->h);
    if (left >= right || top >= bottom)
        return;
    // The surface is locked only when SDL requires it, and a failed lock skips the frame.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    // Source rows step by the caller's pitch at 4 bytes a pixel, target rows by the surface's
    // pitch and pixel size, both starting at the clipped corner.
    const std::uint8_t* source =
        pixels + static_cast<std::ptrdiff_t>(top) * pitch + static_cast<std::ptrdiff_t>(left) * 4;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(top) * surface->pitch +
        static_cast<std::ptrdiff_t>(left) * surface->format->BytesPerPixel;
    // The frame's pixels are blue, green, red, unused in memory: XRGB8888.
    SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, source, pitch, surface->format->format,
        target, surface->pitch);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    const SDL_Rect rect {left, top, right - left, bottom - top};
    // Only the clipped rectangle is pushed to the screen.
    SDL_UpdateWindowSurfaceRects(m_window, &rect, 1);
}

}  // namespace navarel::platform

namespace navarel::platform {

bool CSdlWindow::RecreateForOpenGl(std::string& error)
{
    // A window made without OpenGL cannot take a context later, and windows
    // are made without it so that software rendering never loads a GL stack.
    constexpr Uint32 Kept = SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
        SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED;
    // Border, resizing, hidden, desktop full screen and maximised state are carried over, OpenGL
    // is added, and the new window takes the current position and size.
    const Uint32 flags = (SDL_GetWindowFlags(m_window) & Kept) | SDL_WINDOW_OPENGL;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    SDL_Window* window = SDL_CreateWindow(GetTitle().c_str(), x, y, width, height, flags);
    if (!window) {
        error = std::string("the window could not be made for OpenGL: ") + SDL_GetError();
        // True means failure; the old window is still in place.
        return true;
    }
    // The old window is destroyed only once the new one exists, and the back pointer is set again
    // so the new window id resolves to this object.
    SDL_DestroyWindow(m_window);
    m_window = window;
    SDL_SetWindowData(m_window, WindowDataName, this);
    if ((flags & SDL_WINDOW_HIDDEN) == 0)
        SDL_RaiseWindow(m_window);
    return false;
}

std::unique_ptr<IGpuDevice> CSdlWindow::CreateGpuDevice(std::string& error)
{
    // The window is recreated only when it lacks OpenGL, so later calls reuse it; a failed
    // recreation returns null with error set.
    if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL) == 0 && RecreateForOpenGl(error))
        return nullptr;
    return CGlDevice::Create(m_window, error);
}

}  // namespace navarel::platform
