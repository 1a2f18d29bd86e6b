#pragma once

#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowGeometry.h"

#include <array>
#include <cstdint>

namespace navarel {

namespace platform {
class IInputDevice;
}

// The keyboard and mouse state of one frame. Poll reads the window's keys
// once per frame, so every query during the frame answers the same; a key
// that went down since the last poll is pressed in this frame even when it
// is up again already (and released in the next). Keys are
// virtual-key codes 0 to 255 (mouse buttons 1, 2 and 4); codes 136 and 137
// are one notch of the wheel up and down, marked by AddWheel and consumed by
// the first query that answers true for them. Queries answer false while the
// window does not have the focus, for the mouse buttons while the cursor is
// outside the client area, and for codes outside 0 to 255.
//
// Cursor positions come in two spaces: client pixels of the window, and
// logical pixels of the game screen, related by the screen mapping that the
// graphics context sets: logical = (client - offset) * scale.
class CInput {
public:
    enum class KeyState : std::uint8_t { Up = 0, Pressed = 1, Held = 2, Repeating = 3, Released = 4 };
    enum class WheelDirection { Up, Down };

    // A held key repeats once this many milliseconds have passed.
    static constexpr std::uint32_t RepeatDelay = 500;

    explicit CInput(platform::IInputDevice& device);
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
    virtual ~CInput() = default;

    // The process's input state: created for the main window's device (any
    // earlier one is replaced), read by the engine, deleted at the end of
    // clean-up.
    static CInput& CreateInstance(platform::IInputDevice& device);
    // Null before CreateInstance and after DeleteInstance.
    static CInput* GetInstance();
    static void DeleteInstance();

    // The state as polled, without the focus and cursor rules; Up for codes
    // outside 0 to 255.
    KeyState GetState(int key) const;
    float GetScale() const { return m_scale; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }

    // The key went down this frame.
    bool IsPressed(int key);
    // The key went up this frame.
    bool IsReleased(int key);
    // The key is held (pressed this frame or earlier).
    bool IsDown(int key);
    // The key went down this frame or repeats (held longer than the delay).
    bool IsRepeat(int key);
    // The cursor in logical pixels; read from the window once per frame.
    platform::CIntPoint GetCursor();
    // The cursor in client pixels, as read with GetCursor.
    platform::CIntPoint GetClientCursor();
    // The cursor is within the client area, edges included.
    bool IsCursorInClient();

    // Reads every key (except the wheel codes) for the frame of time now (in
    // milliseconds), with the presses since the last poll, and forgets the
    // cursor read last frame.
    void Poll(std::uint32_t now);
    // Marks one wheel notch as pressed (the window calls this for each notch).
    void AddWheel(WheelDirection direction);
    // Moves the cursor to a logical position (the "mouse" tag).
    void SetCursor(int x, int y);
    // Game pixels per client pixel, and the client position of the game
    // screen's origin.
    void SetScreenMapping(float scale, float offsetX, float offsetY);

private:
    bool IsKeyCode(int key) const { return key >= 0 && key < platform::vk::Count; }
    // The focus and cursor rules that come before every query.
    bool MayAnswer(int key);
    // A wheel code that answered true is consumed.
    bool Answer(int key, bool answer);

    platform::IInputDevice& m_device;
    std::array<KeyState, platform::vk::Count> m_states {};
    std::array<std::uint32_t, platform::vk::Count> m_pressTimes {};
    bool m_cursorFresh = false;
    platform::CIntPoint m_cursor;
    platform::CIntPoint m_clientCursor;
    float m_scale = 1.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
};

}  // namespace navarel
