#pragma once

#include "DISPLAY/CPoint.h"

namespace navarel {

// The part of the polled input state that display objects and the screen
// fit use: the cursor, the mouse buttons and the mapping between window
// pixels and game pixels. Keys are virtual-key codes (1 is the left button).
class IPointerInput {
public:
    static constexpr int KEY_LEFT_BUTTON = 1;

    virtual ~IPointerInput() = default;

    // The cursor in game pixels.
    virtual CPoint GetCursor() = 0;
    // The cursor in window-client pixels.
    virtual CPoint GetClientCursor() = 0;
    // The key went down this frame.
    virtual bool IsPressed(int key) = 0;
    // The key is held (pressed this frame or earlier).
    virtual bool IsDown(int key) = 0;
    // Game pixels per window pixel and the window offsets of the game
    // screen's origin, set whenever the screen fit changes.
    virtual void SetScreenMapping(float scale, float offsetX, float offsetY) = 0;
};

}  // namespace navarel
