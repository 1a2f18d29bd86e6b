#pragma once

#include "PLATFORM/IGpuDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace navarel::platform {

// Where a software renderer's finished frame goes: the client area of the
// game window, or nothing at all in headless runs. The renderer keeps its
// own back buffer; the presenter only shows (a part of) it.
class IPresenter {
public:
    virtual ~IPresenter() = default;

    // The drawable size of the client area in pixels.
    virtual int GetClientWidth() const = 0;
    virtual int GetClientHeight() const = 0;

    // Shows the part x, y, width, height of a top-down image of 4-byte
    // pixels (blue, green, red, unused) at the same place of the client area.
    // pixels points at the image's row 0, pitch is its row distance in bytes.
    virtual void Present(const std::uint8_t* pixels, int pitch, int x, int y, int width, int height) = 0;

    // A GPU device drawing into the client area instead, for an accelerated
    // renderer; null (with the reason in error) where the window has none.
    virtual std::unique_ptr<IGpuDevice> CreateGpuDevice(std::string& error)
    {
        error = "this window has no GPU device";
        return nullptr;
    }
};

}  // namespace navarel::platform
