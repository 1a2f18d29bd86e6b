#pragma once

#include "DISPLAY/CRect.h"

#include <span>

namespace navarel {

namespace platform {
class IPresenter;
}

class ISurface;

// A drawing back end.
class IGraphicRenderer {
public:
    virtual ~IGraphicRenderer() = default;

    // Prepares drawing for the window; false means success.
    [[nodiscard]] virtual bool Init(platform::IPresenter& window) = 0;
    virtual void RenderStart() = 0;
    // Ends the frame and shows it.
    virtual void RenderEnd() = 0;
    // Makes the screen the render target and clears it to 0x00000000.
    virtual void Clear() = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Where layers draw now.
    virtual ISurface* GetRenderTarget() const = 0;
    // Null selects the screen; anything else must be a surface initialised
    // with ISurface::FLAG_RENDER_TARGET.
    virtual void SetRenderTarget(ISurface* target) = 0;
    // Limits drawing into the current render target to the rectangles (in
    // its pixels) until the target is set again; an empty list draws
    // everywhere. Inside them the pixels are those of drawing everywhere.
    // A back end that does not clip draws everywhere, as this default
    // does.
    virtual void SetClipRects(std::span<const CRect> rects) { static_cast<void>(rects); }
    virtual std::span<const CRect> GetClipRects() const { return {}; }
    // Copies the current screen image into out, initialising it as needed.
    virtual void CaptureScreen(ISurface* out) = 0;
};

}  // namespace navarel
