#pragma once

#include "DISPLAY/Geometry.h"

#include <cstdint>

namespace navarel {

// A rectangle of pixels reached row by row between Lock and Unlock. A 4-byte
// pixel is the little-endian value 0xAARRGGBB, so its bytes in memory are
// blue, green, red, alpha. Rows are stored top to bottom.
class ISurface : public ISize {
public:
    enum PIXEL_BITS : int {
        PIXEL_BITS_8 = 0,  // one byte: rule images, masks, grey scale
        PIXEL_BITS_24 = 1,  // four bytes, colour only; the fourth is ignored
        PIXEL_BITS_32 = 2,  // four bytes, colour with alpha
    };
    // Init flag: the renderer may draw into the surface.
    static constexpr int FLAG_RENDER_TARGET = 1;

    // (Re)allocates the pixels, uninitialised; true means failure, and the
    // surface then has no pixels.
    [[nodiscard]] virtual bool Init(int width, int height, PIXEL_BITS bits, int flags) = 0;
    virtual PIXEL_BITS GetPixelBits() const = 0;
    virtual int GetBytesPerPixel() const = 0;
    virtual int GetPitch() const = 0;
    virtual int GetByteSize() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Start of row y, or null when there are no pixels or y is outside.
    virtual std::uint8_t* GetRow(int y) = 0;
    // The 1 or 4 bytes at the point, zero-extended; 0xFFFFFFFF when the point
    // has no pixel.
    virtual std::uint32_t GetPixel(const IPoint& point) = 0;
    // Every pixel set to value (its low byte on 8-bit surfaces).
    virtual void Fill(std::uint32_t value) = 0;
    // Every byte of every row set to 0.
    virtual void Clear() = 0;
};

// Bytes per pixel of a format: 1 for PIXEL_BITS_8, else 4.
constexpr int BytesPerPixel(ISurface::PIXEL_BITS bits)
{
    return bits == ISurface::PIXEL_BITS_8 ? 1 : 4;
}

}  // namespace navarel
