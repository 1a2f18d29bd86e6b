#pragma once

#include "PLATFORM/IInputDevice.h"
#include "PLATFORM/InputEvent.h"
#include "PLATFORM/WindowGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navarel::platform {

class IPlatformEvents;
class IPresenter;

// What a window is created with: its outer rectangle on the desktop, its
// style bits (PLATFORM/WindowStyle.h) and its title (UTF-8). The window
// starts hidden.
struct CWindowParameters {
    CWindowRect m_outer;
    std::uint32_t m_style = 0;
    std::string_view m_title;
};

// One top-level window of the window system. It keeps the state of the keys
// and the cursor as its input arrives (IInputDevice) and posts window
// messages to the platform's queue; IPlatform::DispatchMessage hands them to
// the events receiver set here.
class IPlatformWindow : public IInputDevice {
public:
    // A number that names the window in posted messages; never 0, never
    // reused while the process runs.
    virtual std::uint32_t GetId() const = 0;
    // The outer rectangle as last placed or accepted after sizing.
    virtual CWindowRect GetOuterRect() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsCursorVisible() const = 0;
    virtual bool IsTextInputActive() const = 0;
    virtual const std::string& GetTitle() const = 0;
    // Where a software renderer shows its frames.
    virtual IPresenter& GetPresenter() = 0;

    // The receiver of dispatched messages, or null to drop them.
    virtual void SetEventsReceiver(IPlatformEvents* receiver) = 0;
    virtual void SetTitle(std::string_view utf8) = 0;
    // Applies the style bits: frame or none, resizable or not.
    virtual void SetStyle(std::uint32_t bits) = 0;
    // Moves and resizes the window; a new client size posts a Size message.
    virtual void SetOuterRect(const CWindowRect& outer) = 0;
    // Borderless full screen over the whole desktop, without changing the
    // display mode; leaving it returns to the style and rectangle set last.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Text messages arrive only between these two; area is where the text
    // being composed is shown (client pixels), for the input method.
    virtual void StartTextInput(const CWindowRect& area) = 0;
    virtual void StopTextInput() = 0;
    // The desktop's clipboard as UTF-8 text ("" when it holds no text).
    virtual std::string GetClipboardText() const = 0;
    virtual void SetClipboardText(std::string_view utf8) = 0;
    // Input from a script, processed exactly as the window system's own.
    virtual void Inject(const CInputEvent& event) = 0;
};

}  // namespace navarel::platform
