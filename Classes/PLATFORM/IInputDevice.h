#pragma once

#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowGeometry.h"

#include <bitset>

namespace navarel::platform {

// The keyboard and mouse as one window sees them, read once per frame by the
// engine's input state.
class IInputDevice {
public:
    using KeySet = std::bitset<vk::Count>;

    virtual ~IInputDevice() = default;

    // The window has the input focus (it is the foreground window).
    virtual bool HasFocus() const = 0;
    // The key or button of the virtual-key code is held; false for codes
    // outside 0 to 255. Shift, Control and Alt are held when either side is.
    virtual bool IsKeyDown(int virtualKey) const = 0;
    // The keys that went down since the last call, including those already
    // up again, so that a press shorter than a frame is not lost; the call
    // forgets them. A device that knows only the current state has none.
    virtual KeySet TakeKeysPressed() { return {}; }
    // The cursor in client pixels, also when it is outside the client area.
    virtual CIntPoint GetClientCursor() const = 0;
    virtual CIntSize GetClientSize() const = 0;

    // Moves the cursor to a client position.
    virtual void WarpCursor(CIntPoint client) = 0;
};

}  // namespace navarel::platform
