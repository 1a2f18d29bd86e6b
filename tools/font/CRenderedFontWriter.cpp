/*
 * Turns glyph images into the byte layout of a pre-rendered font file. The constructor maps the
 * tag to a CRenderedFontFile version, and that version, with the UTF-8 flag, fixes which codes
 * have entries. AddGlyph and AddGlyphSurface keep one image per code in an ordered map. Build then
 * writes the 4-byte tag and a directory of 8 bytes per entry (offset, then length, both
 * little-endian 32-bit). The data follows: the header first for "rft3", then the glyphs. Entries
 * that hold no data stay zero.
 */
#include "font/CRenderedFontWriter.h"

#include "GRAPHICS/CPng.h"
#include "TEXT/CRenderedFontFile.h"

#include <cstring>

namespace navarel {

namespace {

// Despite the name, this overwrites four bytes in place, lowest byte first, so out must already
// reach at + 4.
void AppendInt32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

CRenderedFontWriter::CRenderedFontWriter(std::string_view tag, bool utf8) : m_tag(tag)
{
    // An unknown tag leaves m_version at -1, so IsValid is false and HasEntry refuses every code.
    // "rft1" and "rft2" share version 1 but keep their own tag in the output.
    if (tag == "rft0")
        m_version = CRenderedFontFile::VERSION_0;
    else if (tag == "rft1" || tag == "rft2")
        m_version = CRenderedFontFile::VERSION_1;
    else if (tag == "rft3")
        m_version = CRenderedFontFile::VERSION_3;
    // Only version 3 has Unicode ranges, so utf8 is dropped for the older tags.
    m_utf8 = utf8 && m_version == CRenderedFontFile::VERSION_3;
}

bool CRenderedFontWriter::HasEntry(std::uint16_t code) const
{
    // Code 0 is refused because in "rft3" its entry holds the header, which SetHeader supplies.
    return IsValid() && code != 0 && CRenderedFontFile::FindEntry(m_version, m_utf8, code) >= 0;
}

bool CRenderedFontWriter::AddGlyph(std::uint16_t code, std::vector<std::uint8_t> image)
{
    if (!HasEntry(code))
        return true;
    // Adding a code again replaces its earlier image.
    m_glyphs[code] = std::move(image);
    return false;
}

bool CRenderedFontWriter::AddGlyphSurface(std::uint16_t code, ISurface& surface)
{
    CPng png;
    CPngOutputBuffer out;
    // The check runs before encoding so no PNG is made for a code without an entry; PNG level 9 is
    // used, and Save signals failure with true.
    if (!HasEntry(code) || png.Save(&surface, out, 9))
        return true;
    return AddGlyph(code, std::vector<std::uint8_t>(out.data.get(), out.data.get() + out.size));
}

std::vector<std::uint8_t> CRenderedFontWriter::Build() const
{
    const std::int64_t entries = CRenderedFontFile::CountEntries(m_version, m_utf8);
    // The directory is zero-filled, so an entry with no data reads as offset 0, length 0.
    std::vector<std::uint8_t> out(4 + static_cast<std::size_t>(entries) * 8, 0);
    std::memcpy(out.data(), m_tag.data(), 4);
    // The offset is taken before the insert, so it points at the first byte of this data. With 2
    // entries the directory ends at 20, so the first data lands at offset 20.
    const auto place = [&](std::int64_t entry, const void* data, std::size_t size) {
        const std::size_t offset = out.size();
        out.insert(out.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        AppendInt32(out, 4 + static_cast<std::size_t>(entry) * 8, static_cast<std::uint32_t>(offset));
        AppendInt32(out, 8 + static_cast<std::size_t>(entry) * 8, static_cast<std::uint32_t>(size));
    };
    // The header takes entry 0 and is placed before any glyph.
    if (m_version == CRenderedFontFile::VERSION_3)
        place(0, m_header.data(), m_header.size());
    // The map iterates in ascending code order, so glyph data follows code order in the file.
    for (const auto& [code, image] : m_glyphs)
        place(CRenderedFontFile::FindEntry(m_version, m_utf8, code), image.data(), image.size());
    return out;
}

// Each line ends in CRLF under one [FONT] section; the strikeout and underline figures are written
// as signed decimals.
std::string MakeRenderedFontHeader(bool utf8, std::int32_t strikeoutSize, std::int32_t strikeoutPosition,
    std::int32_t underlineSize, std::int32_t underlinePosition, bool color)
{
    std::string text = "[FONT]\r\n";
    text += "CHARSET=" + std::string(utf8 ? "UTF-8" : "SHIFT_JIS") + "\r\n";
    text += "STRIKEOUT_SIZE=" + std::to_string(strikeoutSize) + "\r\n";
    text += "STRIKEOUT_POSITION=" + std::to_string(strikeoutPosition) + "\r\n";
    text += "UNDERSCORE_SIZE=" + std::to_string(underlineSize) + "\r\n";
    text += "UNDERSCORE_POSITION=" + std::to_string(underlinePosition) + "\r\n";
    text += "COLOR_32=" + std::string(color ? "1" : "0") + "\r\n";
    return text;
}

}  // namespace navarel
