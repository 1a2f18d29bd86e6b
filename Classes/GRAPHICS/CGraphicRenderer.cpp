/*
 * Holds back ends and their layer and surface factories in three vectors kept parallel by index,
 * plus the index of the active one. Only back ends registered before Init can become active. Every
 * forwarding method and factory getter goes through that index and yields nothing, zero, null or
 * an empty span while it is -1.
 */
#include "GRAPHICS/CGraphicRenderer.h"

#include <algorithm>

namespace navarel {

bool CGraphicRenderer::RegisterRenderer(std::shared_ptr<IGraphicRenderer> renderer,
    std::unique_ptr<ILayerFactory> layerFactory, std::unique_ptr<ISurfaceFactory> surfaceFactory)
{
    // Checked before any push so the three vectors always stay the same length.
    if (renderer == nullptr || layerFactory == nullptr || surfaceFactory == nullptr) {
        return true;
    }
    // A duplicate returns false like a success; its factories are destroyed with the arguments
    // when the call returns.
    if (std::find(m_renderers.begin(), m_renderers.end(), renderer) != m_renderers.end()) {
        return false;
    }
    // Pushed together so index i names one back end and its two factories.
    m_renderers.push_back(std::move(renderer));
    m_layerFactories.push_back(std::move(layerFactory));
    m_surfaceFactories.push_back(std::move(surfaceFactory));
    return false;
}

bool CGraphicRenderer::Init(platform::IPresenter& window)
{
    // Reset first so that when every back end fails, none is active, not the one from an earlier
    // call.
    m_active = -1;
    for (std::size_t i = 0; i < m_renderers.size(); ++i) {
        // A back end's Init returns false on success; those after the first success are never
        // initialised.
        if (!m_renderers[i]->Init(window)) {
            m_active = static_cast<int>(i);
            return false;
        }
    }
    return true;
}

IGraphicRenderer* CGraphicRenderer::Active() const
{
    // The index is valid in all three vectors because they grow together.
    return m_active >= 0 ? m_renderers[static_cast<std::size_t>(m_active)].get() : nullptr;
}

std::shared_ptr<IGraphicRenderer> CGraphicRenderer::GetActiveRenderer() const
{
    return m_active >= 0 ? m_renderers[static_cast<std::size_t>(m_active)] : nullptr;
}

ILayerFactory* CGraphicRenderer::GetLayerFactory() const
{
    return m_active >= 0 ? m_layerFactories[static_cast<std::size_t>(m_active)].get() : nullptr;
}

ISurfaceFactory* CGraphicRenderer::GetSurfaceFactory() const
{
    return m_active >= 0 ? m_surfaceFactories[static_cast<std::size_t>(m_active)].get() : nullptr;
}

void CGraphicRenderer::RenderStart()
{
    if (IGraphicRenderer* active = Active()) {
        active->RenderStart();
    }
}

void CGraphicRenderer::RenderEnd()
{
    if (IGraphicRenderer* active = Active()) {
        active->RenderEnd();
    }
}

void CGraphicRenderer::Clear()
{
    if (IGraphicRenderer* active = Active()) {
        active->Clear();
    }
}

int CGraphicRenderer::GetWidth() const
{
    const IGraphicRenderer* active = Active();
    // 0 while no back end is active.
    return active != nullptr ? active->GetWidth() : 0;
}

int CGraphicRenderer::GetHeight() const
{
    const IGraphicRenderer* active = Active();
    return active != nullptr ? active->GetHeight() : 0;
}

ISurface* CGraphicRenderer::GetRenderTarget() const
{
    const IGraphicRenderer* active = Active();
    return active != nullptr ? active->GetRenderTarget() : nullptr;
}

void CGraphicRenderer::SetRenderTarget(ISurface* target)
{
    if (IGraphicRenderer* active = Active()) {
        active->SetRenderTarget(target);
    }
}

void CGraphicRenderer::SetClipRects(std::span<const CRect> rects)
{
    if (IGraphicRenderer* active = Active()) {
        active->SetClipRects(rects);
    }
}

std::span<const CRect> CGraphicRenderer::GetClipRects() const
{
    const IGraphicRenderer* active = Active();
    return active != nullptr ? active->GetClipRects() : std::span<const CRect> {};
}

void CGraphicRenderer::CaptureScreen(ISurface* out)
{
    if (IGraphicRenderer* active = Active()) {
        // Leaves out untouched when no back end is active.
        active->CaptureScreen(out);
    }
}

}  // namespace navarel
