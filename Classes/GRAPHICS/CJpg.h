#pragma once

#include "GRAPHICS/IGraphicLoader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace navarel {

// JPEG decoding through libjpeg, from memory. Colour images become 4-byte
// pixels in blue, green, red order (the fourth byte 255); grey images become
// 8-bit surfaces. A separate grey JPEG of the same size can serve as a mask:
// the image then gets an alpha channel holding the mask's values. Decoder
// errors end the decode with a failure, never the process.
class CJpg : public IGraphicLoader {
public:
    CJpg() = default;
    CJpg(const CJpg&) = delete;
    CJpg& operator=(const CJpg&) = delete;

    void GetExtensions(std::vector<std::string>& extensions) const override;
    // Decodes the rest of the file from the current position.
    bool Load(ISurface* surface, CFile& file) override;
    // True on failure. The mask may be absent (null, length 0); when given it
    // must be a one-component JPEG of the image's size, and the image must
    // have three components.
    virtual bool DecodeJpeg(ISurface* surface, const std::uint8_t* data, std::size_t length, const std::uint8_t* mask,
        std::size_t maskLength);

private:
    // Decodes the mask into m_maskBuffer; true on failure.
    bool DecodeMask(const std::uint8_t* mask, std::size_t maskLength, int& width, int& height);

    std::unique_ptr<std::uint8_t[]> m_maskBuffer;
    std::size_t m_maskCapacity = 0;
};

}  // namespace navarel
