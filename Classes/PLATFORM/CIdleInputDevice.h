#pragma once

#include "PLATFORM/IInputDevice.h"

namespace navarel::platform {

// The input of a window nobody touches: focused, no key down, the cursor at
// the client area's top-left corner. For tools, benchmarks and fuzz targets
// that run an engine without a player.
class CIdleInputDevice final : public IInputDevice {
public:
    explicit CIdleInputDevice(CIntSize clientSize = {}) : m_clientSize(clientSize) { }

    bool HasFocus() const override { return true; }
    bool IsKeyDown(int) const override { return false; }
    CIntPoint GetClientCursor() const override { return {}; }
    CIntSize GetClientSize() const override { return m_clientSize; }
    void WarpCursor(CIntPoint) override { }

private:
    CIntSize m_clientSize;
};

}  // namespace navarel::platform
