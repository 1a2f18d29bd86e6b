#pragma once

#include "PLATFORM/WindowGeometry.h"

#include <string>

namespace navarel::platform {

// What a window hears from the window system, in the order it happened. The
// window's procedure and its message hooks react to these; input state (keys
// held, cursor) is read by polling instead.
enum class WindowMessage {
    // The user asked to close the window (close button, a script's "close").
    Close,
    // Posted by the application itself when the window is to go away.
    Destroy,
    // The client area has a new size, or the window was maximised or
    // minimised; m_size and m_clientSize tell which.
    Size,
    // The user is resizing the window: m_rect is the proposed outer
    // rectangle and m_edge the edge dragged. The procedure may correct
    // m_rect; the window then takes the corrected rectangle.
    Sizing,
    // A key went down (m_key, the generic code for sided modifiers; m_repeat
    // when it is the key's automatic repeat). With Alt held, and for Alt and
    // F10 themselves, the message is SystemKeyDown instead.
    KeyDown,
    SystemKeyDown,
    // A mouse button went down at m_position (client pixels).
    LeftButtonDown,
    RightButtonDown,
    MiddleButtonDown,
    // The cursor moved to m_position (client pixels; outside the client area
    // while a button is held or when it left the window).
    MouseMove,
    // One wheel notch: m_wheelDelta is +120 (away from the user) or -120.
    MouseWheel,
    // Text typed while text input is on (m_text, UTF-8).
    Text,
    // The input method's composition changed while text input is on: m_text
    // (UTF-8) is what is being composed, empty when the composition ended;
    // m_compositionStart and m_compositionLength the cursor and selection
    // in it, in characters.
    Composition,
    // The window system lost what the client area showed (it was uncovered
    // or shown again): the next frame draws it anew.
    Paint,
};

enum class SizeKind { Restored, Minimised, Maximised };

// The edge or corner dragged while sizing.
enum class SizingEdge { Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

struct CWindowMessage {
    static CWindowMessage Of(WindowMessage kind)
    {
        CWindowMessage message;
        message.m_message = kind;
        return message;
    }
    // KeyDown or SystemKeyDown.
    static CWindowMessage Key(WindowMessage kind, int key, bool repeat)
    {
        CWindowMessage message = Of(kind);
        message.m_key = key;
        message.m_repeat = repeat;
        return message;
    }
    // A mouse message at a client position.
    static CWindowMessage At(WindowMessage kind, CIntPoint position)
    {
        CWindowMessage message = Of(kind);
        message.m_position = position;
        return message;
    }
    static CWindowMessage Wheel(CIntPoint position, int delta)
    {
        CWindowMessage message = At(WindowMessage::MouseWheel, position);
        message.m_wheelDelta = delta;
        return message;
    }
    static CWindowMessage Resized(SizeKind kind, CIntSize clientSize)
    {
        CWindowMessage message = Of(WindowMessage::Size);
        message.m_size = kind;
        message.m_clientSize = clientSize;
        return message;
    }
    static CWindowMessage Sizing(SizingEdge edge, const CWindowRect& proposed)
    {
        CWindowMessage message = Of(WindowMessage::Sizing);
        message.m_edge = edge;
        message.m_rect = proposed;
        return message;
    }
    static CWindowMessage Typed(std::string text)
    {
        CWindowMessage message = Of(WindowMessage::Text);
        message.m_text = std::move(text);
        return message;
    }

    static CWindowMessage Composing(std::string text, int start, int length)
    {
        CWindowMessage message = Of(WindowMessage::Composition);
        message.m_text = std::move(text);
        message.m_compositionStart = start;
        message.m_compositionLength = length;
        return message;
    }

    WindowMessage m_message = WindowMessage::Close;
    int m_key = 0;
    bool m_repeat = false;
    CIntPoint m_position;
    int m_wheelDelta = 0;
    SizeKind m_size = SizeKind::Restored;
    CIntSize m_clientSize;
    SizingEdge m_edge = SizingEdge::Right;
    CWindowRect m_rect;
    std::string m_text;
    int m_compositionStart = 0;
    int m_compositionLength = 0;
};

}  // namespace navarel::platform
