#pragma once

#include "PLATFORM/IPlatformEvents.h"
#include "PLATFORM/WindowMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

namespace platform {
class IPlatform;
class IPlatformWindow;
}  // namespace platform

// A top-level window with a window procedure and pluggable message hooks.
// Every message dispatched to the window goes first to WindowProc; when that
// leaves it unhandled, to each hook in ascending key order until one handles
// it; when none does, to the default handling (a Close request posts
// Destroy).
class CWindow : public platform::IPlatformEvents {
public:
    // x or y of Create and SetPositionAndStyle: centre on the desktop.
    static constexpr int Centred = 0x7FFFFFFF;

    // A hook returns true to let later hooks and the default handling see
    // the message, false when it has handled it.
    using MessageHook = std::function<bool(platform::CWindowMessage& message)>;

    explicit CWindow(platform::IPlatform& platform);
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    ~CWindow() override;

    // The first top-level window still open (the main window); null when
    // there is none.
    static CWindow* GetMainWindow();

    // Creates the window, destroying any earlier one of this object. The
    // client area is width by height; both 0 means the whole desktop. x or y
    // Centred centres the window on that axis. The class name is registered
    // for the life of the window; a name already registered fails. The
    // style gets ClipChildren added. Shown at once. The icon is the desktop
    // entry's on this system, so icon is not used. True on failure, also
    // when the window with its frame is larger than the desktop.
    [[nodiscard]] virtual bool Create(int x, int y, int width, int height, int icon, std::string_view className,
        std::string_view title, std::uint32_t style, int showCommand, CWindow* parent);
    // Gives the client area width by height with the style's frame, moves the
    // window (Centred centres), applies the style and shows the window. The
    // position, size and style become the ones full screen returns to.
    virtual void SetPositionAndStyle(int x, int y, int width, int height, std::uint32_t style);
    // Closes the window and unregisters its class; nothing when none is open.
    virtual void Destroy();

    // Outer position of the window.
    virtual int GetX() const { return m_x; }
    virtual int GetY() const { return m_y; }
    // The requested client size.
    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    // Client width divided by height at creation; 1 before.
    virtual float GetAspectRatio() const { return m_aspectRatio; }
    virtual const std::string& GetClassName() const { return m_className; }
    virtual std::uint32_t GetStyle() const { return m_style; }
    virtual int GetShowCommand() const { return m_showCommand; }
    virtual CWindow* GetParent() const { return m_parent; }
    virtual int GetDesktopWidth() const { return m_desktopWidth; }
    virtual int GetDesktopHeight() const { return m_desktopHeight; }
    int GetFrameWidth() const { return m_frameWidth; }
    int GetFrameHeight() const { return m_frameHeight; }
    // The window system's window; null while none is open.
    virtual platform::IPlatformWindow* GetHandle() const { return m_handle.get(); }
    platform::IPlatform& GetPlatform() const { return m_platform; }

    // Adds or replaces the hook of the key.
    virtual void AddMessageHook(std::int32_t key, MessageHook hook);
    virtual void RemoveMessageHook(std::int32_t key);
    // The window's own procedure: true when the message is not fully handled.
    // The base handles nothing.
    virtual bool WindowProc(platform::CWindowMessage& message);

    // Sets the title bar text (UTF-8).
    void SetTitle(std::string_view utf8);
    // Queues a message for this window, handled on the next message pump.
    void PostMessage(const platform::CWindowMessage& message);

    // The shared window procedure: WindowProc, then the hooks, then the
    // default handling.
    void OnWindowMessage(platform::CWindowMessage& message) final;

protected:
    enum class CreateFailure { None, LargerThanDesktop, System };
    // Create's work, telling why it failed.
    CreateFailure CreateWindow(int x, int y, int width, int height, int icon, std::string_view className,
        std::string_view title, std::uint32_t style, int showCommand, CWindow* parent);

private:
    void DefaultWindowProc(const platform::CWindowMessage& message);

    platform::IPlatform& m_platform;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    float m_aspectRatio = 1.0f;
    std::string m_className;
    std::uint32_t m_style = 0;
    int m_showCommand = 0;
    CWindow* m_parent = nullptr;
    int m_desktopWidth = 0;
    int m_desktopHeight = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    std::unique_ptr<platform::IPlatformWindow> m_handle;
    std::map<std::int32_t, MessageHook> m_hooks;
};

}  // namespace navarel
