#pragma once

#include "DISPLAY/IPointerInput.h"

namespace navarel::test {

// A pointer whose position and left button the test sets directly. The
// game-pixel cursor follows the client cursor through the mapping the
// screen fit gave, as the engine's input state does.
class FakePointerInput : public IPointerInput {
public:
    CPoint GetCursor() override
    {
        const float x = (static_cast<float>(client.GetLeft()) - offsetX) * scale;
        const float y = (static_cast<float>(client.GetTop()) - offsetY) * scale;
        return CPoint(static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f));
    }
    CPoint GetClientCursor() override { return client; }
    bool IsPressed(int key) override { return key == KEY_LEFT_BUTTON && pressed; }
    bool IsDown(int key) override { return key == KEY_LEFT_BUTTON && down; }
    void SetScreenMapping(float newScale, float newOffsetX, float newOffsetY) override
    {
        scale = newScale;
        offsetX = newOffsetX;
        offsetY = newOffsetY;
    }

    // Moves the cursor (client pixels) and sets the button for one frame.
    void Move(int x, int y) { client = CPoint(x, y); }
    void Press() { pressed = down = true; }
    void Hold()
    {
        pressed = false;
        down = true;
    }
    void ReleaseButton() { pressed = down = false; }

    CPoint client;
    bool pressed = false;
    bool down = false;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

}  // namespace navarel::test
