#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class ISurface;

// Builds a pre-rendered font file (".rft"): the version tag, the directory
// of the version's code ranges and one image file per glyph.
class CRenderedFontWriter {
public:
    // tag is "rft0", "rft1", "rft2" or "rft3"; utf8 picks the Unicode ranges
    // of "rft3".
    CRenderedFontWriter(std::string_view tag, bool utf8);

    bool IsValid() const { return m_version >= 0; }
    bool IsUtf8() const { return m_utf8; }
    // Whether the code has an entry in this file's ranges.
    bool HasEntry(std::uint16_t code) const;
    // The ini text stored as the "rft3" header (the entry of code 0).
    void SetHeader(std::string text) { m_header = std::move(text); }
    // Stores an image file for the code; true when the code has no entry.
    [[nodiscard]] bool AddGlyph(std::uint16_t code, std::vector<std::uint8_t> image);
    // Stores the surface as a PNG; true when it cannot be encoded or the
    // code has no entry.
    [[nodiscard]] bool AddGlyphSurface(std::uint16_t code, ISurface& surface);
    std::size_t GetGlyphCount() const { return m_glyphs.size(); }

    std::vector<std::uint8_t> Build() const;

private:
    std::string m_tag;
    std::int32_t m_version = -1;
    bool m_utf8 = false;
    std::string m_header;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_glyphs;
};

// The ini header text of an "rft3" file.
std::string MakeRenderedFontHeader(bool utf8, std::int32_t strikeoutSize, std::int32_t strikeoutPosition,
    std::int32_t underlineSize, std::int32_t underlinePosition, bool color);

}  // namespace navarel
