/*
 * Turns input events into window state and queued messages. ProcessInput updates key, cursor and
 * focus state and posts messages under this window's id, and the queue's Dispatch later hands them
 * to the receiver through Deliver. Key state is kept per virtual key, while generic Shift, Control
 * and Alt read as down when either side is. Geometry reports post Size and Sizing messages; after
 * a Sizing message is delivered, the window gets the receiver's corrected rectangle in
 * AcceptSizing.
 */
#include "PLATFORM/CPlatformWindowBase.h"

#include "PLATFORM/CMessageQueue.h"
#include "PLATFORM/IPlatformEvents.h"

#include <cstdlib>

namespace navarel::platform {

namespace {

bool IsStateKey(int key)
{
    // Only keys 1 to vk::Count - 1 are tracked, and the wheel keys are left out, so they are never
    // recorded as held down.
    return key > 0 && key < vk::Count && key != vk::WheelUp && key != vk::WheelDown;
}

}  // namespace

std::optional<SizingEdge> FindSizingEdge(const CWindowRect& before, const CWindowRect& after)
{
    enum class Side { None, Low, High };
    // Left is checked before right, so when both move it counts as the left edge; top is checked
    // before bottom the same way.
    const Side horizontal = after.left != before.left ? Side::Low
        : after.right != before.right                 ? Side::High
                                                      : Side::None;
    const Side vertical = after.top != before.top ? Side::Low : after.bottom != before.bottom ? Side::High : Side::None;
    static constexpr std::optional<SizingEdge> edges[3][3] = {
        // vertical None, Low (top), High (bottom)
        {std::nullopt, SizingEdge::Top, SizingEdge::Bottom},
        {SizingEdge::Left, SizingEdge::TopLeft, SizingEdge::BottomLeft},
        {SizingEdge::Right, SizingEdge::TopRight, SizingEdge::BottomRight},
    };
    // The table's row is the horizontal side and its column the vertical one: left and bottom
    // moved gives [1][2], which is BottomLeft.
    return edges[static_cast<int>(horizontal)][static_cast<int>(vertical)];
}

CPlatformWindowBase::CPlatformWindowBase(
    CMessageQueue& queue, const CWindowRect& outer, CIntSize clientSize, std::uint32_t style, std::string_view title)
    : m_queue(queue), m_outer(outer), m_clientSize(clientSize), m_style(style), m_title(title)
{
    // From here until the destructor unregisters it, the window can be found by its id.
    m_id = m_queue.RegisterWindow(*this);
}

CPlatformWindowBase::~CPlatformWindowBase()
{
    m_queue.UnregisterWindow(m_id);
}

bool CPlatformWindowBase::IsKeyDown(int virtualKey) const
{
    if (virtualKey < 0 || virtualKey >= vk::Count)
        return false;
    switch (virtualKey) {
    // A generic modifier reads as down when it or either side is held, so with only RightShift
    // down, vk::Shift answers true.
    case vk::Shift: return m_keys[vk::Shift] || m_keys[vk::LeftShift] || m_keys[vk::RightShift];
    case vk::Control: return m_keys[vk::Control] || m_keys[vk::LeftControl] || m_keys[vk::RightControl];
    case vk::Alt: return m_keys[vk::Alt] || m_keys[vk::LeftAlt] || m_keys[vk::RightAlt];
    default: return m_keys[static_cast<std::size_t>(virtualKey)];
    }
}

void CPlatformWindowBase::Deliver(CWindowMessage& message)
{
    if (m_receiver)
        m_receiver->OnWindowMessage(message);
}

void CPlatformWindowBase::ProcessInput(const CInputEvent& event)
{
    switch (event.m_type) {
    case InputEventType::KeyDown:
        if (IsStateKey(event.m_key))
            ProcessKeyDown(event.m_key, event.m_repeat);
        return;
    case InputEventType::KeyUp:
        if (IsStateKey(event.m_key))
            m_keys[static_cast<std::size_t>(event.m_key)] = false;
        return;
    case InputEventType::MouseMove:
        // A move to the same position posts nothing.
        if (event.m_position == m_cursor)
            return;
        m_cursor = event.m_position;
        Post(CWindowMessage::At(WindowMessage::MouseMove, m_cursor));
        return;
    case InputEventType::Wheel:
        // One message per notch, as the window system sends them.
        for (int notch = std::abs(event.m_wheel); notch > 0; --notch) {
            // A wheel value of 3 posts three messages of 120; a value of -2 posts two of -120.
            Post(CWindowMessage::Wheel(m_cursor, event.m_wheel > 0 ? 120 : -120));
        }
        return;
    case InputEventType::Text:
        // Text is posted only while text input is active, and empty text posts nothing.
        if (m_textInput && !event.m_text.empty())
            Post(CWindowMessage::Typed(event.m_text));
        return;
    case InputEventType::Composition:
        if (m_textInput)
            Post(CWindowMessage::Composing(event.m_text, event.m_compositionStart, event.m_compositionLength));
        return;
    case InputEventType::Close: Post(CWindowMessage::Of(WindowMessage::Close)); return;
    case InputEventType::FocusGained: m_focus = true; return;
    case InputEventType::FocusLost: m_focus = false; return;
    }
}

void CPlatformWindowBase::ProcessKeyDown(int key, bool repeat)
{
    const int generic = vk::GenericKey(key);
    // The generic key counts as pressed only when no side was already down: LeftShift going down
    // while RightShift is held marks LeftShift as pressed, but not Shift.
    if (!IsKeyDown(generic))
        m_keysPressed.set(static_cast<std::size_t>(generic));
    // A key that is already down is not counted as pressed again, and its message is marked as a
    // repeat.
    bool& down = m_keys[static_cast<std::size_t>(key)];
    const bool wasDown = down;
    down = true;
    if (!wasDown)
        m_keysPressed.set(static_cast<std::size_t>(key));
    switch (key) {
    case vk::LeftButton: Post(CWindowMessage::At(WindowMessage::LeftButtonDown, m_cursor)); return;
    case vk::RightButton: Post(CWindowMessage::At(WindowMessage::RightButtonDown, m_cursor)); return;
    case vk::MiddleButton: Post(CWindowMessage::At(WindowMessage::MiddleButtonDown, m_cursor)); return;
    case vk::ExtraButton1:
    // The extra buttons update the key state but post no message.
    case vk::ExtraButton2: return;
    default: break;
    }
    // Keys typed with Alt held, and Alt and F10 themselves, are the system's.
    const bool system = generic == vk::Alt || generic == vk::F10 || IsKeyDown(vk::Alt);
    Post(CWindowMessage::Key(
        system ? WindowMessage::SystemKeyDown : WindowMessage::KeyDown, generic, repeat || wasDown));
}

void CPlatformWindowBase::ReportClientSize(CIntSize size)
{
    // Only a change posts Size, and always with the restored kind; ReportSizeKind posts the other
    // kinds with the current size.
    if (size == m_clientSize)
        return;
    m_clientSize = size;
    Post(CWindowMessage::Resized(SizeKind::Restored, size));
}

void CPlatformWindowBase::ReportSizeKind(SizeKind kind)
{
    Post(CWindowMessage::Resized(kind, m_clientSize));
}

void CPlatformWindowBase::ReportUserSizing(const CWindowRect& outer)
{
    const std::optional<SizingEdge> edge = FindSizingEdge(m_outer, outer);
    // An unchanged rectangle is recorded directly. Otherwise m_outer stays as it is here, and the
    // new rectangle goes out in the Sizing message.
    if (!edge) {
        m_outer = outer;
        return;
    }
    Post(CWindowMessage::Sizing(*edge, outer));
}

void CPlatformWindowBase::Post(const CWindowMessage& message)
{
    m_queue.Post(m_id, message);
}

}  // namespace navarel::platform
