#pragma once

#include "GRAPHICS/IGraphicRenderer.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <memory>
#include <vector>

namespace navarel {

// The available back ends in order of preference, and the one among them
// that initialised. Every drawing operation goes to the active back end and
// does nothing while there is none.
class CGraphicRenderer : public IGraphicRenderer {
public:
    CGraphicRenderer() = default;
    CGraphicRenderer(const CGraphicRenderer&) = delete;
    CGraphicRenderer& operator=(const CGraphicRenderer&) = delete;

    // Tries the back ends in registration order; the first that initialises
    // becomes active. True when none does.
    bool Init(platform::IPresenter& window) override;
    void RenderStart() override;
    void RenderEnd() override;
    void Clear() override;
    int GetWidth() const override;
    int GetHeight() const override;
    ISurface* GetRenderTarget() const override;
    void SetRenderTarget(ISurface* target) override;
    void SetClipRects(std::span<const CRect> rects) override;
    std::span<const CRect> GetClipRects() const override;
    void CaptureScreen(ISurface* out) override;

    // Adds a back end with its factories. True when any of them is missing;
    // a renderer already registered is not added again.
    virtual bool RegisterRenderer(std::shared_ptr<IGraphicRenderer> renderer,
        std::unique_ptr<ILayerFactory> layerFactory, std::unique_ptr<ISurfaceFactory> surfaceFactory);
    virtual int GetActiveIndex() const { return m_active; }
    virtual std::shared_ptr<IGraphicRenderer> GetActiveRenderer() const;
    virtual ILayerFactory* GetLayerFactory() const;
    virtual ISurfaceFactory* GetSurfaceFactory() const;

private:
    IGraphicRenderer* Active() const;

    std::vector<std::shared_ptr<IGraphicRenderer>> m_renderers;
    std::vector<std::unique_ptr<ILayerFactory>> m_layerFactories;
    std::vector<std::unique_ptr<ISurfaceFactory>> m_surfaceFactories;
    int m_active = -1;
};

}  // namespace navarel
