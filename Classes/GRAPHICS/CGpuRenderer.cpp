/*
 * Wraps the window's GPU device. It keeps the current render target, per-frame draw and upload
 * counts, the last error, and the device generation seen, which is how content loss is detected.
 * Init must succeed before anything draws; until then, and whenever it fails, every call that
 * needs the device does nothing or returns 0.
 */
#include "GRAPHICS/CGpuRenderer.h"

#include "GRAPHICS/CGpuSurface.h"
#include "PLATFORM/IPresenter.h"

#include <cstring>

namespace navarel {

std::string CGpuRenderer::GetDescription() const
{
    return m_device ? m_device->GetDescription() : std::string();
}

bool CGpuRenderer::Init(platform::IPresenter& window)
{
    m_target = nullptr;
    m_device = window.CreateGpuDevice(m_error);
    // The generation at creation is recorded, so TakeContentLost reports only losses that happen
    // later.
    m_seenGeneration = m_device ? m_device->GetGeneration() : 0;
    // True on failure, in which case the reason is already in m_error.
    return m_device == nullptr;
}

void CGpuRenderer::RenderStart()
{
    // The counts cover one frame: Draw and CountUpload add to them until the next RenderStart.
    m_counts = CFrameCounts();
}

void CGpuRenderer::RenderEnd()
{
    if (m_device)
        m_device->Present();
}

void CGpuRenderer::Clear()
{
    // The screen is selected first, so Clear always clears the screen, never a render target.
    SetRenderTarget(nullptr);
    if (m_device)
        m_device->Clear(0x00000000u);
}

int CGpuRenderer::GetWidth() const
{
    return m_device ? m_device->GetWidth() : 0;
}

int CGpuRenderer::GetHeight() const
{
    return m_device ? m_device->GetHeight() : 0;
}

platform::GpuTexture CGpuRenderer::TargetTexture(ISurface* target)
{
    auto* surface = dynamic_cast<CGpuSurface*>(target);
    return surface && surface->IsRenderTarget() ? surface->GetTexture() : 0;
}

void CGpuRenderer::SetRenderTarget(ISurface* target)
{
    const platform::GpuTexture texture = TargetTexture(target);
    // A surface with no target texture selects the screen, so m_target is never a surface the
    // device is not drawing into.
    m_target = texture ? target : nullptr;
    if (m_device)
        m_device->SetTarget(texture);
}

void CGpuRenderer::FillTarget(CGpuSurface& surface, std::uint32_t colour)
{
    const platform::GpuTexture texture = surface.GetTexture();
    if (!m_device || !texture)
        return;
    m_device->SetTarget(texture);
    m_device->Clear(colour);
    // The previous target is selected again through TargetTexture, so the screen case maps back to
    // texture 0.
    m_device->SetTarget(TargetTexture(m_target));
}

void CGpuRenderer::Draw(const platform::CGpuQuad& quad)
{
    if (!m_device)
        return;
    m_device->Draw(quad);
    ++m_counts.draws;
}

void CGpuRenderer::CaptureScreen(ISurface* out)
{
    if (!out || !m_device)
        return;
    // Captures whatever is currently being drawn into: the render target if one is set, otherwise
    // the screen.
    const int width = m_target ? m_target->GetWidth() : m_device->GetWidth();
    const int height = m_target ? m_target->GetHeight() : m_device->GetHeight();
    if (out->Init(width, height, ISurface::PIXEL_BITS_24, 0))
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    m_readBack.resize(rowBytes * static_cast<std::size_t>(height));
    // Rows are read as four bytes per pixel. On failure the device's reason is kept and out stays
    // initialised but unfilled.
    if (m_device->ReadPixels(m_readBack.data(), static_cast<int>(rowBytes))) {
        m_error = m_device->GetError();
        return;
    }
    out->Lock();
    for (int y = 0; y < height; ++y) {
        if (std::uint8_t* row = out->GetRow(y))
            std::memcpy(row, m_readBack.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    out->Unlock();
}

bool CGpuRenderer::TakeContentLost()
{
    // The generation changes when the device loses its content, so this reports true once per
    // change.
    if (!m_device || m_device->GetGeneration() == m_seenGeneration)
        return false;
    m_seenGeneration = m_device->GetGeneration();
    return true;
}

void CGpuRenderer::ChangeMode()
{
    if (m_device)
        m_device->Resize();
}

bool CGpuRenderer::DeviceReset()
{
    if (!m_device)
        return true;
    // Target textures go with the old device content, so the screen is selected before recreating.
    m_target = nullptr;
    if (m_device->Recreate()) {
        m_error = m_device->GetError();
        return true;
    }
    return false;
}

}  // namespace navarel
