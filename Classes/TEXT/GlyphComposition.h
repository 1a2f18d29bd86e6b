#pragma once

#include "TEXT/CFont.h"

#include <cstdint>

namespace navarel {

// A horizontal band drawn across a whole picture (underline, strikeout):
// its first row from the top of the cell and its thickness.
struct CGlyphBand {
    std::int32_t position = 0;
    std::int32_t size = 0;
};

// How one glyph becomes a picture. Colours are 0xRRGGBB.
struct CGlyphLook {
    std::uint32_t color = 0xFFFFFF;
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    bool shadow = false;
    bool outline = false;
    CGlyphBand bands[2];  // size 0: no band
};

// The picture size of a glyph cell: one more column and row for a shadow,
// two more for an outline.
constexpr std::int32_t PictureExtent(std::int32_t cell, const CGlyphLook& look)
{
    return cell + (look.shadow ? 1 : 0) + (look.outline ? 2 : 0);
}

// Draws the glyph into a zeroed picture of width x height 4-byte pixels
// (blue, green, red, alpha) at pixels with the given pitch: first the shadow
// (premultiplied), then the outline around the coverage, then the glyph
// itself blended over both, and the bands of each layer. A colour glyph
// brings its own colour and takes its alpha as coverage.
void ComposeGlyph(const CGlyph& glyph, const CGlyphLook& look, std::uint8_t* pixels, std::int32_t pitch,
    std::int32_t width, std::int32_t height);

}  // namespace navarel
