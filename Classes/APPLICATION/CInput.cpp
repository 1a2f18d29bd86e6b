/*
 * Turns the device's raw key and cursor readings into per-frame key states and cursor positions in
 * game space. Poll, once a frame, moves each key through Pressed, Held or Repeating, Released and
 * Up, counting the presses the device gathered since the last poll. The wheel codes are instead
 * set Pressed by AddWheel and cleared by the first query that answers true. The cursor is read
 * from the device at most once between polls or mapping changes and mapped with the scale and
 * offsets of SetScreenMapping; SetCursor applies the inverse mapping.
 */
#include "APPLICATION/CInput.h"

#include "APPLICATION/ProcessInstance.h"
#include "PLATFORM/IInputDevice.h"

#include <algorithm>
#include <cmath>

namespace navarel {

namespace {

// floor(value), kept within the range of pixel positions.
int FloorToPixel(double value)
{
    // Clamping before the cast keeps a large result within the range of int.
    return static_cast<int>(std::clamp(std::floor(value), -1.0e9, 1.0e9));
}

bool IsWheelCode(int key)
{
    return key == platform::vk::WheelUp || key == platform::vk::WheelDown;
}

}  // namespace

CInput::CInput(platform::IInputDevice& device) : m_device(device)
{
}

CInput& CInput::CreateInstance(platform::IInputDevice& device)
{
    return CProcessInstance<CInput>::Create(device);
}

CInput* CInput::GetInstance()
{
    return CProcessInstance<CInput>::Get();
}

void CInput::DeleteInstance()
{
    CProcessInstance<CInput>::Delete();
}

CInput::KeyState CInput::GetState(int key) const
{
    // Codes that IsKeyCode rejects read as Up.
    return IsKeyCode(key) ? m_states[static_cast<std::size_t>(key)] : KeyState::Up;
}

bool CInput::IsPressed(int key)
{
    // MayAnswer comes first, so without focus or with a button outside the client no wheel press
    // is consumed.
    return MayAnswer(key) && Answer(key, GetState(key) == KeyState::Pressed);
}

bool CInput::IsReleased(int key)
{
    return MayAnswer(key) && GetState(key) == KeyState::Released;
}

bool CInput::IsDown(int key)
{
    const KeyState state = GetState(key);
    return MayAnswer(key) &&
        Answer(key, state == KeyState::Pressed || state == KeyState::Held || state == KeyState::Repeating);
}

bool CInput::IsRepeat(int key)
{
    const KeyState state = GetState(key);
    return MayAnswer(key) && Answer(key, state == KeyState::Pressed || state == KeyState::Repeating);
}

platform::CIntPoint CInput::GetCursor()
{
    if (!m_cursorFresh) {
        m_clientCursor = m_device.GetClientCursor();
        // Adding 0.5 before floor rounds to the nearest pixel. Example: scale 0.5 and offset 100
        // turn a client x of 301 into 201 * 0.5 + 0.5 = 101.
        m_cursor.x = FloorToPixel((static_cast<double>(m_clientCursor.x) - m_offsetX) * m_scale + 0.5);
        m_cursor.y = FloorToPixel((static_cast<double>(m_clientCursor.y) - m_offsetY) * m_scale + 0.5);
        m_cursorFresh = true;
    }
    return m_cursor;
}

platform::CIntPoint CInput::GetClientCursor()
{
    GetCursor();
    return m_clientCursor;
}

bool CInput::IsCursorInClient()
{
    const platform::CIntPoint client = GetClientCursor();
    const platform::CIntSize size = m_device.GetClientSize();
    // The right and bottom edges count as inside.
    return client.x >= 0 && client.y >= 0 && client.x <= size.width && client.y <= size.height;
}

void CInput::Poll(std::uint32_t now)
{
    const platform::IInputDevice::KeySet pressedSinceLastPoll = m_device.TakeKeysPressed();
    for (int key = 0; key < platform::vk::Count; ++key) {
        // The wheel codes have no device state; AddWheel and Answer manage them, so Poll leaves
        // them alone.
        if (IsWheelCode(key))
            continue;
        KeyState& state = m_states[static_cast<std::size_t>(key)];
        std::uint32_t& pressTime = m_pressTimes[static_cast<std::size_t>(key)];
        // A press since the last poll counts in this frame, also when the
        // key is up again (it is released in the next) or was held before
        // (it went up and down again in between).
        const bool wentDown = pressedSinceLastPoll.test(static_cast<std::size_t>(key));
        if (wentDown || m_device.IsKeyDown(key)) {
            if (wentDown || state == KeyState::Up || state == KeyState::Released) {
                state = KeyState::Pressed;
                pressTime = now;
            } else {
                // The difference, not the sum, so that the clock may wrap.
                state = now - pressTime > RepeatDelay ? KeyState::Repeating : KeyState::Held;
            }
        } else {
            // A key stays Released for exactly one poll, then becomes Up.
            state = state == KeyState::Up || state == KeyState::Released ? KeyState::Up : KeyState::Released;
        }
    }
    // The next cursor query reads the device again.
    m_cursorFresh = false;
}

void CInput::AddWheel(WheelDirection direction)
{
    const int key = direction == WheelDirection::Up ? platform::vk::WheelUp : platform::vk::WheelDown;
    m_states[static_cast<std::size_t>(key)] = KeyState::Pressed;
}

void CInput::SetCursor(int x, int y)
{
    // A zero, negative or NaN scale cannot be inverted, so the cursor is not moved.
    if (!(m_scale > 0.0f))
        return;
    m_device.WarpCursor({FloorToPixel(x / static_cast<double>(m_scale) + m_offsetX),
        FloorToPixel(y / static_cast<double>(m_scale) + m_offsetY)});
}

void CInput::SetScreenMapping(float scale, float offsetX, float offsetY)
{
    m_scale = scale;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_cursorFresh = false;
}

bool CInput::MayAnswer(int key)
{
    if (!IsKeyCode(key) || !m_device.HasFocus())
        return false;
    if ((key == platform::vk::LeftButton || key == platform::vk::RightButton) && !IsCursorInClient())
        return false;
    return true;
}

bool CInput::Answer(int key, bool answer)
{
    // A wheel press answers true once: the query that sees it resets it to Up.
    if (answer && IsWheelCode(key))
        m_states[static_cast<std::size_t>(key)] = KeyState::Up;
    return answer;
}

}  // namespace navarel
