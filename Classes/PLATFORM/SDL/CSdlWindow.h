#pragma once

#include "PLATFORM/CPlatformWindowBase.h"
#include "PLATFORM/IPresenter.h"

#include <SDL_events.h>
#include <SDL_video.h>

namespace navarel::platform {

// A window on the display. SDL's events for it become input events and
// geometry reports of the shared base; the frame a software renderer
// presents is copied into the window's surface.
//
// The window system draws the frame outside the area SDL places, so the
// outer rectangle here is the client area's and frames count as 0.
class CSdlWindow : public CPlatformWindowBase, private IPresenter {
public:
    // Check IsOpen after construction; error then tells why it failed.
    CSdlWindow(CMessageQueue& queue, const CWindowParameters& parameters, std::string& error);
    ~CSdlWindow() override;

    // The window of SDL's window id, or null.
    static CSdlWindow* FromSdlWindowId(std::uint32_t windowId);

    bool IsOpen() const { return m_window != nullptr; }
    IPresenter& GetPresenter() override { return *this; }
    SDL_Window* GetSdlWindow() const { return m_window; }

    void SetTitle(std::string_view utf8) override;
    void SetStyle(std::uint32_t bits) override;
    void SetOuterRect(const CWindowRect& outer) override;
    void SetFullScreen(bool fullScreen) override;
    void Show() override;
    void Hide() override;
    void SetCursorVisible(bool visible) override;
    void WarpCursor(CIntPoint client) override;
    void StartTextInput(const CWindowRect& area) override;
    void StopTextInput() override;
    std::string GetClipboardText() const override;
    void SetClipboardText(std::string_view utf8) override;
    void AcceptSizing(const CWindowRect& outer) override;

    // One event of SDL's queue that belongs to this window.
    void HandleEvent(const SDL_Event& event);

private:
    int GetClientWidth() const override { return GetClientSize().width; }
    int GetClientHeight() const override { return GetClientSize().height; }
    void Present(const std::uint8_t* pixels, int pitch, int x, int y, int width, int height) override;
    std::unique_ptr<IGpuDevice> CreateGpuDevice(std::string& error) override;
    // Makes the window again, the same in every other way, as one OpenGL
    // can draw into; true (and the window unchanged) on failure.
    bool RecreateForOpenGl(std::string& error);

    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleResize(int width, int height);
    // The cursor left the client area: where it is now, from the desktop.
    void TrackCursorOutside();
    CWindowRect ReadOuterRect() const;

    SDL_Window* m_window = nullptr;
};

}  // namespace navarel::platform
