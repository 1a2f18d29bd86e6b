/*
 * Stands in for an input device: tests set the key array, focus, cursor and client size directly,
 * and the overrides read them back. A key code outside 0 to vk::Count reads as up, and WarpCursor
 * only moves the stored cursor.
 */
#pragma once

#include "PLATFORM/IInputDevice.h"
#include "PLATFORM/VirtualKeys.h"

#include <array>

namespace navarel::test {

// Keys, cursor and focus the test sets by hand.
class FakeInputDevice : public platform::IInputDevice {
public:
    bool HasFocus() const override { return m_focus; }
    bool IsKeyDown(int key) const override { return key >= 0 && key < platform::vk::Count && m_keys[key]; }
    platform::CIntPoint GetClientCursor() const override { return m_cursor; }
    platform::CIntSize GetClientSize() const override { return m_clientSize; }
    void WarpCursor(platform::CIntPoint client) override { m_cursor = client; }

    std::array<bool, platform::vk::Count> m_keys {};
    bool m_focus = true;
    platform::CIntPoint m_cursor {10, 10};
    platform::CIntSize m_clientSize {640, 480};
};

}  // namespace navarel::test
