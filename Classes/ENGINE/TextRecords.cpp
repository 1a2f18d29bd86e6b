/*
 * Writes and reads the glyph and icon records field by field under fixed numeric keys. Deserialize
 * must use the same key for each field that Serialize wrote.
 */
#include "ENGINE/TextRecords.h"

namespace navarel {

void CGlyphInfo::Serialize(CSerializer& archive) const
{
    archive.Write(1, homing);
    archive.Write(2, hasLineGlyph);
    archive.Write(3, hasPageGlyph);
    archive.Write(4, lineGlyphId);
    archive.Write(5, pageGlyphId);
    // Keys 6 and 7 hold the line glyph's left and top, and keys 8 and 9 hold the page glyph's;
    // each is stored as a 32-bit integer.
    archive.Write(6, static_cast<std::int32_t>(linePosition.GetLeft()));
    archive.Write(7, static_cast<std::int32_t>(linePosition.GetTop()));
    archive.Write(8, static_cast<std::int32_t>(pagePosition.GetLeft()));
    archive.Write(9, static_cast<std::int32_t>(pagePosition.GetTop()));
}

void CGlyphInfo::Deserialize(CSerializer& archive)
{
    archive.Read(1, homing);
    archive.Read(2, hasLineGlyph);
    archive.Read(3, hasPageGlyph);
    archive.Read(4, lineGlyphId);
    archive.Read(5, pageGlyphId);
    // Zero-initialised, and filled by key minus 6, so key 6 lands in values[0] and key 9 in
    // values[3].
    std::int32_t values[4] = {};
    for (std::uint32_t key = 6; key <= 9; ++key)
        archive.Read(key, values[key - 6]);
    linePosition = CPoint(values[0], values[1]);
    pagePosition = CPoint(values[2], values[3]);
}

void CIconInfo::Serialize(CSerializer& archive) const
{
    archive.Write(1, show);
    archive.Write(2, layerId);
}

void CIconInfo::Deserialize(CSerializer& archive)
{
    archive.Read(1, show);
    archive.Read(2, layerId);
}

}  // namespace navarel
