#pragma once

#include "GRAPHICS/IGraphicLoader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace navarel {

// A growing byte buffer that PNG encoding writes into. A write that does
// not fit doubles the capacity (as often as needed) before appending.
struct CPngOutputBuffer {
    explicit CPngOutputBuffer(std::size_t initialCapacity = 0);

    // True when the buffer cannot grow that far.
    bool Append(const std::uint8_t* bytes, std::size_t count);

    std::unique_ptr<std::uint8_t[]> data;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

// PNG decoding into surfaces and encoding of surfaces (screenshots), through
// libpng. Grey images become 8-bit surfaces; colour becomes 4-byte pixels in
// blue, green, red, alpha order, with alpha when the image has it (a palette
// counts as having it when it carries a transparency chunk); 16-bit channels
// keep their high byte.
class CPng : public IGraphicLoader {
public:
    using CTextMap = std::map<std::string, std::string>;

    CPng() = default;

    void GetExtensions(std::vector<std::string>& extensions) const override;
    bool Load(ISurface* surface, CFile& file) override;

    // Writes the surface as a PNG (grey, RGB or RGBA, 8 bits, no interlace,
    // no row filter) with the given zlib level (-1: the default) and the map
    // entries as uncompressed text chunks. True on failure.
    virtual bool Save(ISurface* surface, CPngOutputBuffer& out, int compressionLevel, const CTextMap& texts);
    virtual bool Save(ISurface* surface, CPngOutputBuffer& out, int compressionLevel);

    // The text chunks of the last decoded image.
    const CTextMap& GetTexts() const { return m_texts; }

private:
    CTextMap m_texts;
};

}  // namespace navarel
