#pragma once

#include "DISPLAY/CRect.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/IGraphicRenderer.h"

#include <vector>

namespace navarel {

// The always-available back end: draws everything with the CPU into a
// 32-bit back buffer of the window's client size (the renderer is that
// buffer) and hands the finished frame to the window's presenter. Headless
// runs read their screenshots straight from the back buffer.
class CSoftwareRenderer : public CSurface, public IGraphicRenderer {
public:
    CSoftwareRenderer() = default;

    int GetWidth() const override { return CSurface::GetWidth(); }
    int GetHeight() const override { return CSurface::GetHeight(); }
    ISurface* GetRenderTarget() const override { return m_renderTarget; }
    // The finished (or current) frame.
    const CSurface& GetBackBuffer() const { return *this; }
    CSurface& GetBackBuffer() { return *this; }

    // Sizes the back buffer to the window's client area. True only when the
    // buffer cannot be allocated.
    bool Init(platform::IPresenter& window) override;
    void RenderStart() override { }
    void RenderEnd() override { Present(); }
    void Clear() override;
    void SetRenderTarget(ISurface* target) override;
    void SetClipRects(std::span<const CRect> rects) override;
    std::span<const CRect> GetClipRects() const override { return m_clip; }
    // Initialises out as a PIXEL_BITS_24 copy of the back buffer.
    void CaptureScreen(ISurface* out) override;

    // Shows the part of the back buffer inside both clips at the same place
    // of the window; true when that part is empty.
    virtual bool PresentRect(const CRect& sourceClip, const CRect& destinationClip);
    // Shows the whole back buffer.
    virtual void Present();

private:
    using CSurface::Init;

    platform::IPresenter* m_window = nullptr;
    ISurface* m_renderTarget = nullptr;
    // Kept between frames, so that setting a clip does not allocate.
    std::vector<CRect> m_clip;
};

}  // namespace navarel
