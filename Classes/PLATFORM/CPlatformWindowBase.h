#pragma once

#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowMessage.h"

#include <array>
#include <optional>
#include <utility>

namespace navarel::platform {

class CMessageQueue;

// The edge or corner a resize moved, from the rectangle before and after:
// the left or right edge when one of them moved (left first), the top or
// bottom likewise; nothing when neither moved.
std::optional<SizingEdge> FindSizingEdge(const CWindowRect& before, const CWindowRect& after);

// What every back end's window shares: the key and cursor state kept from
// the input events, the message receiver, and the client size reports. The
// back ends turn their window system's events into input events (or call
// the geometry reports below), and scripted input takes the same path.
class CPlatformWindowBase : public IPlatformWindow {
public:
    CPlatformWindowBase(CMessageQueue& queue, const CWindowRect& outer, CIntSize clientSize, std::uint32_t style,
        std::string_view title);
    CPlatformWindowBase(const CPlatformWindowBase&) = delete;
    CPlatformWindowBase& operator=(const CPlatformWindowBase&) = delete;
    ~CPlatformWindowBase() override;

    bool HasFocus() const override { return m_focus; }
    bool IsKeyDown(int virtualKey) const override;
    KeySet TakeKeysPressed() override { return std::exchange(m_keysPressed, {}); }
    CIntPoint GetClientCursor() const override { return m_cursor; }
    CIntSize GetClientSize() const override { return m_clientSize; }
    std::uint32_t GetId() const override { return m_id; }
    CWindowRect GetOuterRect() const override { return m_outer; }
    bool IsFullScreen() const override { return m_fullScreen; }
    bool IsVisible() const override { return m_visible; }
    bool IsCursorVisible() const override { return m_cursorVisible; }
    bool IsTextInputActive() const override { return m_textInput; }
    const std::string& GetTitle() const override { return m_title; }

    void SetEventsReceiver(IPlatformEvents* receiver) override { m_receiver = receiver; }
    void Inject(const CInputEvent& event) override { ProcessInput(event); }

    // Hands a dispatched message to the receiver.
    void Deliver(CWindowMessage& message);
    // Takes the rectangle of a dispatched Sizing message, as corrected by
    // the receiver.
    virtual void AcceptSizing(const CWindowRect& outer) = 0;

protected:
    std::uint32_t GetStyle() const { return m_style; }

    // Updates the state and posts the window messages of one input event.
    void ProcessInput(const CInputEvent& event);
    // Records a new client size; a change posts Size (restored).
    void ReportClientSize(CIntSize size);
    void ReportSizeKind(SizeKind kind);
    // The user resized the window to outer: posts Sizing when an edge moved
    // (AcceptSizing follows), else records the rectangle.
    void ReportUserSizing(const CWindowRect& outer);
    void Post(const CWindowMessage& message);

    void SetOuter(const CWindowRect& outer) { m_outer = outer; }
    void SetStyleBits(std::uint32_t style) { m_style = style; }
    void SetFullScreenFlag(bool fullScreen) { m_fullScreen = fullScreen; }
    void SetVisibleFlag(bool visible) { m_visible = visible; }
    void SetCursorVisibleFlag(bool visible) { m_cursorVisible = visible; }
    void SetTextInputFlag(bool active) { m_textInput = active; }
    void SetTitleText(std::string_view title) { m_title = title; }

private:
    void ProcessKeyDown(int key, bool repeat);

    CMessageQueue& m_queue;
    std::uint32_t m_id = 0;
    IPlatformEvents* m_receiver = nullptr;
    CWindowRect m_outer;
    CIntSize m_clientSize;
    std::uint32_t m_style = 0;
    std::string m_title;
    bool m_fullScreen = false;
    bool m_visible = false;
    bool m_cursorVisible = true;
    bool m_textInput = false;
    bool m_focus = false;
    std::array<bool, vk::Count> m_keys {};
    // Keys that went down since the input state last took them, with the
    // generic Shift, Control and Alt when a side went down.
    KeySet m_keysPressed;
    CIntPoint m_cursor;
};

}  // namespace navarel::platform
