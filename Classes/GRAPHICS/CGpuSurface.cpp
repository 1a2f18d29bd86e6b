/*
 * Keeps a surface's pixels in memory and mirrors them into a device texture made on first use.
 * Writes through GetRow, Fill and Clear mark the surface changed, and GetTexture uploads only
 * then. Render targets have no memory pixels: their content lives only in the texture, and Fill
 * goes through the renderer. A change in the device generation makes GetTexture build the texture
 * again.
 */
#include "GRAPHICS/CGpuSurface.h"

#include "GRAPHICS/CGpuRenderer.h"

namespace navarel {

CGpuSurface::CGpuSurface(std::shared_ptr<CGpuRenderer> renderer) : m_renderer(std::move(renderer))
{
}

CGpuSurface::~CGpuSurface()
{
    ReleaseTexture();
}

void CGpuSurface::ReleaseTexture()
{
    platform::IGpuDevice* device = m_renderer->GetDevice();
    // A texture of an earlier generation went with the device's content.
    if (m_texture && device && device->GetGeneration() == m_generation)
        device->DestroyTexture(m_texture);
    m_texture = 0;
}

bool CGpuSurface::MakeTexture()
{
    platform::IGpuDevice* device = m_renderer->GetDevice();
    if (!device)
        return true;
    m_generation = device->GetGeneration();
    // 8-bit images get a single-channel texture; 24-bit and 32-bit both get a 32-bit colour
    // texture.
    m_texture = device->CreateTexture(m_width, m_height,
        m_bits == PIXEL_BITS_8 ? platform::GpuTextureFormat::Single8 : platform::GpuTextureFormat::Colour32,
        IsRenderTarget());
    // A render target has no memory pixels to send, so it never waits for an upload.
    m_uploadNeeded = !IsRenderTarget();
    return m_texture == 0;
}

bool CGpuSurface::Init(int width, int height, PIXEL_BITS bits, int flags)
{
    ReleaseTexture();
    // The size stays 0 until everything succeeds, so a failed Init leaves an empty surface that
    // GetTexture refuses.
    m_width = 0;
    m_height = 0;
    m_bits = bits;
    m_flags = flags;
    // Raising the change count also makes layers rebuild any colour-key texture they made from the
    // old image.
    MarkChanged();
    const bool targetFormat = bits == PIXEL_BITS_24 || bits == PIXEL_BITS_32;
    if (IsRenderTarget()) {
        // Render targets accept only 24-bit or 32-bit pixels at a size CSurface accepts, and they
        // keep no memory pixels.
        if (!targetFormat || !CSurface::IsAcceptableSize(width, height, bits))
            return true;
        (void)m_pixels.Init(0, 0, bits, 0);
    } else if (m_pixels.Init(width, height, bits, 0)) {
        return true;
    }
    m_width = width;
    m_height = height;
    // An empty surface is valid and draws nothing.
    if (width == 0 || height == 0)
        return false;
    // The texture is made right away, so a size the device cannot hold fails here and not at draw
    // time.
    if (MakeTexture()) {
        (void)m_pixels.Init(0, 0, bits, 0);
        m_width = 0;
        m_height = 0;
        return true;
    }
    return false;
}

void CGpuSurface::MarkChanged()
{
    m_uploadNeeded = true;
    // CGpuLayer compares this count to tell whether its colour-key copy is stale.
    ++m_changes;
}

const std::uint8_t* CGpuSurface::ReadRow(int y) const
{
    // Reading does not mark a change, so reading rows costs no upload.
    return IsRenderTarget() ? nullptr : const_cast<CSurface&>(m_pixels).GetRow(y);
}

std::uint8_t* CGpuSurface::GetRow(int y)
{
    if (IsRenderTarget())
        return nullptr;
    // Marked changed because the caller may write through the row; every GetRow therefore causes a
    // full upload on the next GetTexture.
    MarkChanged();
    return m_pixels.GetRow(y);
}

std::uint32_t CGpuSurface::GetPixel(const IPoint& point)
{
    // A render target's pixels live only on the device, so every bit set is returned instead.
    return IsRenderTarget() ? 0xFFFFFFFFu : m_pixels.GetPixel(point);
}

void CGpuSurface::Fill(std::uint32_t value)
{
    if (IsRenderTarget()) {
        m_renderer->FillTarget(*this, value);
        return;
    }
    MarkChanged();
    m_pixels.Fill(value);
}

void CGpuSurface::Clear()
{
    if (IsRenderTarget()) {
        Fill(0);
        return;
    }
    MarkChanged();
    m_pixels.Clear();
}

platform::GpuTexture CGpuSurface::GetTexture()
{
    platform::IGpuDevice* device = m_renderer->GetDevice();
    if (!device || m_width == 0 || m_height == 0)
        return 0;
    if (device->GetGeneration() != m_generation) {
        // The device lost its content: the texture is made again, a render
        // target starts cleared.
        m_texture = 0;
        // Texture 0 is set first so MakeTexture does not free a handle the device no longer holds.
        if (MakeTexture())
            return 0;
        if (IsRenderTarget())
            m_renderer->FillTarget(*this, 0);
    }
    if (m_texture && m_uploadNeeded) {
        m_uploadNeeded = false;
        // The whole image is sent from row 0 using the memory pitch. The flag is cleared before
        // the upload, so a failed upload is tried again only after the next change.
        if (device->Upload(m_texture, m_pixels.GetRow(0), m_pixels.GetPitch()))
            return 0;
        m_renderer->CountUpload();
    }
    return m_texture;
}

}  // namespace navarel
