/*
 * Checks that the pointer wrapper reports the engine input's button state and maps client
 * coordinates to screen ones. A fake device supplies the cursor and left button, which the test
 * sets directly.
 */
#include "GRAPHICS/CInputPointer.h"
#include "PLATFORM/IInputDevice.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

class CFakeDevice : public platform::IInputDevice {
public:
    bool HasFocus() const override { return true; }
    // Key 1 is the only key that can read as down, and only while leftDown is set.
    bool IsKeyDown(int key) const override { return key == 1 && leftDown; }
    platform::CIntPoint GetClientCursor() const override { return cursor; }
    platform::CIntSize GetClientSize() const override { return {200, 100}; }
    void WarpCursor(platform::CIntPoint client) override { cursor = client; }

    bool leftDown = false;
    platform::CIntPoint cursor;
};

TEST(CInputPointer, ForwardsTheEnginesInputStateAndScreenMapping)
{
    CFakeDevice device;
    CInput input(device);
    CInputPointer pointer(input);
    // The expected screen point 50,20 for client point 120,40 matches (120 - 20) * 0.5 and (40 -
    // 0) * 0.5.
    pointer.SetScreenMapping(0.5f, 20.0f, 0.0f);
    device.cursor = {120, 40};
    device.leftDown = true;
    input.Poll(100);
    EXPECT_EQ(pointer.GetClientCursor(), CPoint(120, 40));
    EXPECT_EQ(pointer.GetCursor(), CPoint(50, 20));
    EXPECT_TRUE(pointer.IsPressed(IPointerInput::KEY_LEFT_BUTTON));
    EXPECT_TRUE(pointer.IsDown(IPointerInput::KEY_LEFT_BUTTON));
    // A second poll with the button still held clears the pressed state but keeps it down.
    input.Poll(117);
    EXPECT_FALSE(pointer.IsPressed(IPointerInput::KEY_LEFT_BUTTON));
    EXPECT_TRUE(pointer.IsDown(IPointerInput::KEY_LEFT_BUTTON));
}

}  // namespace
}  // namespace navarel
