#pragma once

#include "PLATFORM/WindowGeometry.h"

#include <string>

namespace navarel::platform {

// One piece of raw input for a window, from the window system or from a
// script. Both go through the same path: the window updates its key and
// cursor state and posts the matching window messages, so scripted input
// behaves exactly as the user's own.
enum class InputEventType {
    // m_key went down or up; mouse buttons are keys 1, 2, 4, 5 and 6.
    KeyDown,
    KeyUp,
    // The cursor is now at m_position (client pixels).
    MouseMove,
    // m_wheel notches, positive away from the user.
    Wheel,
    // m_text (UTF-8) was typed; dropped while text input is off.
    Text,
    // The input method's composition is now m_text (UTF-8; empty when it
    // ended), its cursor at m_compositionStart characters with
    // m_compositionLength characters selected; dropped while text input is
    // off.
    Composition,
    // The user asked to close the window.
    Close,
    FocusGained,
    FocusLost,
};

struct CInputEvent {
    static CInputEvent Of(InputEventType type)
    {
        CInputEvent event;
        event.m_type = type;
        return event;
    }
    // KeyDown or KeyUp of a key.
    static CInputEvent Key(InputEventType type, int key)
    {
        CInputEvent event = Of(type);
        event.m_key = key;
        return event;
    }
    static CInputEvent Move(CIntPoint position)
    {
        CInputEvent event = Of(InputEventType::MouseMove);
        event.m_position = position;
        return event;
    }
    static CInputEvent Notches(int notches)
    {
        CInputEvent event = Of(InputEventType::Wheel);
        event.m_wheel = notches;
        return event;
    }
    static CInputEvent Typed(std::string text)
    {
        CInputEvent event = Of(InputEventType::Text);
        event.m_text = std::move(text);
        return event;
    }

    static CInputEvent Composing(std::string text, int start, int length)
    {
        CInputEvent event = Of(InputEventType::Composition);
        event.m_text = std::move(text);
        event.m_compositionStart = start;
        event.m_compositionLength = length;
        return event;
    }

    InputEventType m_type = InputEventType::Close;
    int m_key = 0;
    bool m_repeat = false;
    CIntPoint m_position;
    int m_wheel = 0;
    std::string m_text;
    int m_compositionStart = 0;
    int m_compositionLength = 0;
};

}  // namespace navarel::platform
