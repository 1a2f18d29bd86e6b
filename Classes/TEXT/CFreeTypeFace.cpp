/*
 * Wraps one FreeType library and one face at a time. Loading a face goes through Adopt, which
 * drops the old face and resets the size and metrics, so SetCellHeight must succeed before Render
 * gives anything. SetCellHeight turns the face's font-unit metrics into pixel offsets from the top
 * of the cell. Render fills a CGlyph whose pixels point into the face's glyph slot, which the next
 * load on this face overwrites. True means failure throughout.
 */
#include "TEXT/CFreeTypeFace.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace navarel {

CFreeTypeFace::CFreeTypeFace()
{
    // A failed init leaves the library null, so every later load answers true and the destructor
    // skips FT_Done_FreeType.
    if (FT_Init_FreeType(&m_library) != 0)
        m_library = nullptr;
}

CFreeTypeFace::~CFreeTypeFace()
{
    // The face belongs to the library, so it is released first.
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool CFreeTypeFace::HasCharacter(std::uint32_t unicode) const
{
    // Glyph index 0 is FreeType's missing glyph, so an unmapped character answers false.
    return m_face && FT_Get_Char_Index(m_face, unicode) != 0;
}

bool CFreeTypeFace::IsBoldFace() const
{
    return m_face && (m_face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool CFreeTypeFace::IsItalicFace() const
{
    return m_face && (m_face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

void CFreeTypeFace::Adopt(FT_Face face)
{
    if (m_face)
        FT_Done_Face(m_face);
    m_face = face;
    // With the size reset, SetCellHeight's same-size shortcut cannot skip sizing the new face, and
    // Render declines until it is sized.
    m_size = 0;
    m_metrics = CFaceMetrics {};
}

bool CFreeTypeFace::LoadFromMemory(std::vector<std::uint8_t> data)
{
    FT_Face face = nullptr;
    // On failure the old face and its bytes stay as they were.
    if (!m_library || data.empty() ||
        FT_New_Memory_Face(m_library, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0)
        return true;
    Adopt(face);
    // FreeType reads the buffer in place; moving the vector keeps its heap block, so the face's
    // pointer stays valid. Adopt has already released any face that used the old bytes.
    m_data = std::move(data);
    return false;
}

bool CFreeTypeFace::LoadFromFile(const std::string& path, int faceIndex)
{
    FT_Face face = nullptr;
    if (!m_library || FT_New_Face(m_library, path.c_str(), faceIndex, &face) != 0)
        return true;
    Adopt(face);
    m_data.clear();
    return false;
}

void CFreeTypeFace::SetSynthesis(bool bold, bool italic)
{
    // The bold flag outlives a face change, but the shear is set on this face only, so a face
    // adopted later starts upright until this is called again.
    m_syntheticBold = bold;
    if (!m_face)
        return;
    // A shear of one fifth of the height, the usual oblique slant.
    FT_Matrix shear {0x10000, italic ? 0x3333 : 0, 0, 0x10000};
    FT_Set_Transform(m_face, &shear, nullptr);
}

bool CFreeTypeFace::SetCellHeight(std::uint8_t size, Sizing sizing)
{
    if (!m_face || size == 0)
        return true;
    // Same size and sizing: the face and metrics are already right.
    if (size == m_size && sizing == m_sizing)
        return false;
    FT_Size_RequestRec request {};
    request.type = sizing == Sizing::Em ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_CELL;
    request.width = 0;
    // FreeType sizes are 26.6 fixed point: size 24 asks for 1536.
    request.height = static_cast<FT_Long>(size) * 64;
    if (FT_Request_Size(m_face, &request) != 0) {
        // Bitmap-only faces come in fixed sizes: take the first.
        if (m_face->num_fixed_sizes <= 0 || FT_Select_Size(m_face, 0) != 0)
            return true;
    }
    m_size = size;
    m_sizing = sizing;
    const FT_Size_Metrics& sizeMetrics = m_face->size->metrics;
    CFaceMetrics metrics;
    const int unitsPerEm = m_face->units_per_EM;
    if (unitsPerEm > 0) {
        // Example: 1000 units per em at y_ppem 24 scales by 0.024, and an ascender of 880 becomes
        // 880 × 24 / 1000 = 21 after integer division.
        const double scale = static_cast<double>(sizeMetrics.y_ppem) / unitsPerEm;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
        const bool typographic = sizing == Sizing::Em && os2 && os2->sTypoAscender > 0;
        const int ascender = typographic ? os2->sTypoAscender : m_face->ascender;
        metrics.ascender =
            static_cast<std::int32_t>(static_cast<long long>(ascender) * sizeMetrics.y_ppem / unitsPerEm);
        metrics.underlineSize = std::max(1, static_cast<int>(std::lround(m_face->underline_thickness * scale)));
        // FreeType's underline position is negative below the baseline, so subtracting it moves
        // down from the ascender, and half the thickness centres the line. With position -100 and
        // thickness 50: 21 + 2 - 1/2 = 23.
        metrics.underlinePosition = metrics.ascender -
            static_cast<int>(std::lround(m_face->underline_position * scale)) - metrics.underlineSize / 2;
        if (os2 && os2->yStrikeoutSize > 0) {
            metrics.strikeoutSize = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scale)));
            metrics.strikeoutPosition =
                metrics.ascender - static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
        } else {
            metrics.strikeoutSize = metrics.underlineSize;
            // Without OS/2 strikeout data the line sits 0.3 em above the baseline: 21 - round(7.2)
            // = 14.
            metrics.strikeoutPosition = metrics.ascender - static_cast<int>(std::lround(sizeMetrics.y_ppem * 0.3));
        }
    } else {
        // Without units per em only the ascender can be taken, converted from 26.6, and the other
        // metrics stay 0.
        metrics.ascender = static_cast<std::int32_t>(sizeMetrics.ascender >> 6);
    }
    m_metrics = metrics;
    return false;
}

bool CFreeTypeFace::Render(std::uint32_t unicode, CGlyph& out)
{
    if (!m_face || m_size == 0)
        return true;
    const FT_UInt index = FT_Get_Char_Index(m_face, unicode);
    // For synthetic bold the outline is loaded unrendered and without embedded bitmaps, so
    // emboldening acts on the outline before it is rasterised.
    if (index == 0 || FT_Load_Glyph(m_face, index, m_syntheticBold ? FT_LOAD_NO_BITMAP : FT_LOAD_RENDER) != 0)
        return true;
    const FT_GlyphSlot slot = m_face->glyph;
    if (m_syntheticBold) {
        FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return true;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    out = CGlyph {};
    // The advance is in 26.6; shifting floors it to whole pixels (1600 gives 25).
    out.cellWidth = static_cast<std::int32_t>(slot->advance.x >> 6);
    out.cellHeight = m_size;
    if (bitmap.rows > 0 && bitmap.width > 0) {
        // Only 8-bit grey with a top-down pitch covering each row is copied out; other bitmap
        // modes decline.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < static_cast<int>(bitmap.width))
            return true;
        out.pixels = bitmap.buffer;
        // Ink left of the origin or above the ascender is clamped to the cell edge, and the cell
        // below grows so the bitmap still fits.
        out.xOffset = std::max(0, slot->bitmap_left);
        out.yOffset = std::max(0, m_metrics.ascender - slot->bitmap_top);
        out.pixelWidth = static_cast<std::int32_t>(bitmap.width);
        out.pixelHeight = static_cast<std::int32_t>(bitmap.rows);
        out.pitch = bitmap.pitch;
        out.cellWidth = std::max(out.cellWidth, out.xOffset + out.pixelWidth);
        out.cellHeight = std::max(out.cellHeight, out.yOffset + out.pixelHeight);
    }
    return false;
}

}  // namespace navarel
