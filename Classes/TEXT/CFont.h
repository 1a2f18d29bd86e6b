#pragma once

#include <cstdint>
#include <string_view>

namespace navarel {

// One character's picture as a font source hands it over: a rectangle of
// pixels placed inside the character's cell.
struct CGlyph {
    // Rows of 8-bit coverage (or 4-byte colour pixels, blue, green, red,
    // alpha), or null for an empty glyph.
    const std::uint8_t* pixels = nullptr;
    std::int32_t cellWidth = 0;  // advance
    std::int32_t cellHeight = 0;
    std::int32_t xOffset = 0;  // where the pixels start inside the cell, never negative
    std::int32_t yOffset = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::int32_t bytesPerPixel = 1;
    std::int32_t pitch = 0;
};

// Character set number that asks a source for a Japanese face.
inline constexpr std::int32_t kShiftJisCharacterSet = 128;

// A source of glyphs for one face and size at a time.
class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    virtual ~CFont() = default;

    std::uint8_t GetSize() const { return m_size; }
    std::int32_t GetStrikeoutSize() const { return m_strikeoutSize; }
    std::int32_t GetStrikeoutPosition() const { return m_strikeoutPosition; }
    std::int32_t GetUnderlineSize() const { return m_underlineSize; }
    std::int32_t GetUnderlinePosition() const { return m_underlinePosition; }
    std::int32_t GetCharset() const { return m_charset; }

    // The text encoding of the codes asked for (0 Shift_JIS, 1 EUC-JP,
    // 2 UTF-8, where codes are UTF-16 units).
    void SetCharset(std::int32_t charset) { m_charset = charset; }

    // Makes the face current; true when this source cannot provide it.
    [[nodiscard]] virtual bool Select(
        std::string_view face, std::int32_t characterSet, std::uint8_t size, bool bold, bool italic) = 0;
    // The glyph of a code, valid until the next call; true when there is no
    // picture for it.
    [[nodiscard]] virtual bool GetGlyph(std::uint16_t code, CGlyph& out) = 0;

protected:
    void SetMetrics(std::int32_t strikeoutSize, std::int32_t strikeoutPosition, std::int32_t underlineSize,
        std::int32_t underlinePosition)
    {
        m_strikeoutSize = strikeoutSize;
        m_strikeoutPosition = strikeoutPosition;
        m_underlineSize = underlineSize;
        m_underlinePosition = underlinePosition;
    }

    std::uint8_t m_size = 0;
    std::int32_t m_strikeoutSize = 0;
    std::int32_t m_strikeoutPosition = 0;
    std::int32_t m_underlineSize = 0;
    std::int32_t m_underlinePosition = 0;
    std::int32_t m_charset = 0;
};

// True for the codes that stand for a space: the ASCII space, the Shift_JIS
// full-width space (with charset 0) and the Unicode ideographic space.
constexpr bool IsSpaceCode(std::uint16_t code, std::int32_t charset)
{
    return code == 0x20 || (code == 0x8140 && charset == 0) || code == 0x3000;
}

}  // namespace navarel
