#pragma once

#include "GRAPHICS/CSurface.h"
#include "PLATFORM/IGpuDevice.h"

#include <cstdint>
#include <memory>

namespace navarel {

class CGpuRenderer;

// A surface of the accelerated back end. An ordinary one keeps its pixels
// in memory (so loaders, text and hit tests reach them as on a software
// surface) and a texture that is uploaded when the pixels changed since the
// last upload: once per change, not once per frame. A render target has no
// pixels in memory (no rows), only a texture the renderer draws into. Both
// make their texture again when the device lost its content.
class CGpuSurface : public ISurface {
public:
    explicit CGpuSurface(std::shared_ptr<CGpuRenderer> renderer);
    CGpuSurface(const CGpuSurface&) = delete;
    CGpuSurface& operator=(const CGpuSurface&) = delete;
    ~CGpuSurface() override;

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    PIXEL_BITS GetPixelBits() const override { return m_bits; }
    int GetBytesPerPixel() const override { return BytesPerPixel(m_bits); }
    int GetPitch() const override { return IsRenderTarget() ? 0 : m_pixels.GetPitch(); }
    int GetByteSize() const override { return m_width * m_height * GetBytesPerPixel(); }
    bool IsRenderTarget() const { return (m_flags & FLAG_RENDER_TARGET) != 0; }
    // Grows with every change of the pixels, for textures made from them.
    std::uint32_t GetChangeCount() const { return m_changes; }
    // A row of the pixels in memory, for reading only (no upload follows);
    // null for render targets.
    const std::uint8_t* ReadRow(int y) const;

    // A render target must be PIXEL_BITS_24 or PIXEL_BITS_32. True when the
    // device has no texture of that size and format.
    bool Init(int width, int height, PIXEL_BITS bits, int flags) override;
    void Lock() override { }
    void Unlock() override { }
    // Handing out a row counts as a change of the pixels.
    std::uint8_t* GetRow(int y) override;
    std::uint32_t GetPixel(const IPoint& point) override;
    void Fill(std::uint32_t value) override;
    void Clear() override;
    // The texture, brought up to date; 0 when the surface has none.
    platform::GpuTexture GetTexture();

private:
    void ReleaseTexture();
    [[nodiscard]] bool MakeTexture();
    void MarkChanged();

    std::shared_ptr<CGpuRenderer> m_renderer;
    CSurface m_pixels;
    int m_width = 0;
    int m_height = 0;
    PIXEL_BITS m_bits = PIXEL_BITS_32;
    int m_flags = 0;
    platform::GpuTexture m_texture = 0;
    std::uint32_t m_generation = 0;
    bool m_uploadNeeded = false;
    std::uint32_t m_changes = 0;
};

}  // namespace navarel
