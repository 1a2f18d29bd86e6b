#pragma once

#include "GRAPHICS/ISurface.h"
#include "PLATFORM/PixelMemory.h"

#include <cstddef>
#include <memory>

namespace navarel {

// A surface in main memory: the drawing surface of the software renderer and
// the staging surface of every image load. Its pitch is exactly width times
// bytes per pixel; Lock and Unlock do nothing.
class CSurface : public ISurface {
public:
    // The largest pixel buffer a surface accepts. Larger images are refused
    // like any undecodable image, so a hostile header cannot make the engine
    // allocate without bound.
    static constexpr std::size_t kMaxByteSize = std::size_t {1} << 30;

    CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    ~CSurface() override = default;

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool Init(int width, int height, PIXEL_BITS bits, int flags) override;
    PIXEL_BITS GetPixelBits() const override { return m_bits; }
    int GetBytesPerPixel() const override { return BytesPerPixel(m_bits); }
    int GetPitch() const override { return m_width * GetBytesPerPixel(); }
    int GetByteSize() const override { return GetPitch() * m_height; }
    int GetFlags() const { return m_flags; }
    void Lock() override { }
    void Unlock() override { }
    std::uint8_t* GetRow(int y) override;
    std::uint32_t GetPixel(const IPoint& point) override;
    void Fill(std::uint32_t value) override;
    void Clear() override;

    // True when a buffer of width x height pixels of the format stays within
    // kMaxByteSize (and the sizes are not negative).
    static bool IsAcceptableSize(int width, int height, PIXEL_BITS bits);

private:
    platform::CPixelMemory m_pixels;
    std::size_t m_capacity = 0;
    int m_width = 0;
    int m_height = 0;
    PIXEL_BITS m_bits = PIXEL_BITS_32;
    int m_flags = 0;
};

}  // namespace navarel
