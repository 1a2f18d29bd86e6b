/*
 * Keeps a surface's pixels in one block from platform::AllocatePixelMemory; GetPixel and Fill read
 * and write one byte per pixel for 8-bit surfaces and four bytes otherwise. Init sets the format
 * and size and allocates. The other methods check for a missing block, so a surface whose Init
 * failed reads as empty.
 */
#include "GRAPHICS/CSurface.h"

#include <cstring>

namespace navarel {

bool CSurface::IsAcceptableSize(int width, int height, PIXEL_BITS bits)
{
    if (width < 0 || height < 0) {
        return false;
    }
    // Sizes are multiplied in size_t before being compared with kMaxByteSize; negative sizes were
    // refused above.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
        static_cast<std::size_t>(BytesPerPixel(bits));
    return bytes <= kMaxByteSize;
}

bool CSurface::Init(int width, int height, PIXEL_BITS bits, int flags)
{
    // Format and flags are stored even when Init fails; only the size and pixels are cleared.
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_flags = flags;
    const bool validFormat = bits == PIXEL_BITS_8 || bits == PIXEL_BITS_24 || bits == PIXEL_BITS_32;
    if (!validFormat || !IsAcceptableSize(width, height, bits)) {
        // No pixels and no size: every row query answers null from now on,
        // and no size arithmetic can overflow.
        m_pixels.reset();
        m_capacity = 0;
        m_width = 0;
        m_height = 0;
        return true;
    }
    const std::size_t bytes = static_cast<std::size_t>(GetByteSize());
    // The old pixels are discarded; a buffer of the same size is reused,
    // since its content is unspecified after Init anyway.
    if (m_pixels == nullptr || bytes != m_capacity) {
        m_pixels.reset();
        m_pixels = platform::AllocatePixelMemory(bytes);
        m_capacity = bytes;
    }
    // A failed allocation leaves an empty surface, as a refused size does.
    if (m_pixels == nullptr) {
        m_capacity = 0;
        m_width = 0;
        m_height = 0;
        return true;
    }
    return false;
}

std::uint8_t* CSurface::GetRow(int y)
{
    // Null for a missing block, a row out of range or a width of 0.
    if (m_pixels == nullptr || y < 0 || y >= m_height || m_width <= 0) {
        return nullptr;
    }
    return m_pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(GetPitch());
}

std::uint32_t CSurface::GetPixel(const IPoint& point)
{
    const int x = point.GetLeft();
    const std::uint8_t* row = GetRow(point.GetTop());
    if (row == nullptr || x < 0 || x >= m_width) {
        // All bits set marks a point outside the surface.
        return 0xFFFFFFFFu;
    }
    if (m_bits == PIXEL_BITS_8) {
        return row[x];
    }
    std::uint32_t value = 0;
    // Wider pixels are read as four bytes in memory order.
    std::memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
    return value;
}

void CSurface::Fill(std::uint32_t value)
{
    if (m_pixels == nullptr) {
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(GetByteSize());
    if (m_bits == PIXEL_BITS_8) {
        // 8-bit surfaces take only the low byte of value.
        std::memset(m_pixels.get(), static_cast<int>(value & 0xFFu), bytes);
        return;
    }
    std::uint8_t* p = m_pixels.get();
    // Other formats get the same 4-byte value at every pixel.
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::memcpy(p + i, &value, 4);
    }
}

void CSurface::Clear()
{
    if (m_pixels != nullptr) {
        std::memset(m_pixels.get(), 0, static_cast<std::size_t>(GetByteSize()));
    }
}

}  // namespace navarel
