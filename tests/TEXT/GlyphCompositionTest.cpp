/*
 * Checks ComposeGlyph against pixels computed by hand. Each case builds a CGlyph over a row-major
 * coverage rectangle, sizes the picture with PictureExtent on both axes, and composes into a
 * zeroed buffer whose rows are longer than the picture. It then compares every pixel, plus two
 * past each row's end, with the expected list; an unlisted pixel must be 0. The second test gives
 * a four-byte glyph and expects its bytes to come through in place of the look's colour.
 */
#include "TEXT/GlyphComposition.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace navarel {
namespace {

// One expected pixel: its place in the picture and its four bytes in memory order blue, green,
// red, alpha, held as ints so a mismatch prints numbers.
struct CPixel {
    int x;
    int y;
    std::array<int, 4> bgra;
};

struct CCase {
    const char* name;
    std::vector<std::uint8_t> coverage;  // rows of the glyph's pixel rectangle
    int pixelWidth;
    int xOffset;
    int yOffset;
    int cellWidth;
    int cellHeight;
    CGlyphLook look;
    std::vector<CPixel> expected;  // every other pixel stays 0
};

// Fills only the fields the cases vary; only bands[0] is set, and every other look field keeps its
// default.
CGlyphLook Look(std::uint32_t color, std::uint32_t shadowColor, std::uint32_t outlineColor, bool shadow, bool outline,
    CGlyphBand band = {})
{
    CGlyphLook look;
    look.color = color;
    look.shadowColor = shadowColor;
    look.outlineColor = outlineColor;
    look.shadow = shadow;
    look.outline = outline;
    look.bands[0] = band;
    return look;
}

TEST(GlyphComposition, PicturesMatchHandComputedPixels)
{
    // Each outline pixel in the shadow-and-outline case: the outline colour 0x00FF00 at full
    // alpha, with its green byte coming out as 254 rather than 255.
    const std::array<int, 4> ring = {0, 254, 0, 255};
    // In "plain", 0x112233 is stored as the bytes 0x33, 0x22, 0x11, and the 2×2 coverage sits at
    // offset (1,1), so (1,1) gets alpha 255 and (2,2) alpha 0 with the colour still written. In
    // "shadow", glyph pixel (2,1) has coverage 128, so its shadow at (3,2) is premultiplied: 0x80
    // × 128 / 255 ≈ 64 per colour byte, with alpha 128.
    const CCase cases[] = {
        // Plain: the colour as it is, coverage as alpha, also where it is 0;
        // the underline band across the whole width.
        {"plain", {255, 128, 64, 0}, 2, 1, 1, 4, 4, Look(0x112233, 0, 0, false, false, {3, 1}),
            {{1, 1, {0x33, 0x22, 0x11, 255}}, {2, 1, {0x33, 0x22, 0x11, 128}}, {1, 2, {0x33, 0x22, 0x11, 64}},
                {2, 2, {0x33, 0x22, 0x11, 0}}, {0, 3, {0x33, 0x22, 0x11, 255}}, {1, 3, {0x33, 0x22, 0x11, 255}},
                {2, 3, {0x33, 0x22, 0x11, 255}}, {3, 3, {0x33, 0x22, 0x11, 255}}}},
        // Shadow one pixel down and right, premultiplied; the glyph blended
        // over it with rounding.
        {"shadow", {255, 128, 64, 0}, 2, 1, 1, 4, 4, Look(0xFF0000, 0x808080, 0, true, false),
            {{1, 1, {0, 0, 255, 255}}, {2, 1, {0, 0, 253, 128}}, {1, 2, {0, 0, 251, 64}}, {2, 2, {126, 126, 126, 254}},
                {3, 2, {64, 64, 64, 128}}, {2, 3, {32, 32, 32, 64}}}},
        // Outline: the eight neighbours of the glyph pixel, the glyph on top.
        {"outline", {200}, 1, 0, 0, 1, 1, Look(0xFFFFFF, 0, 0x0000FF, false, true),
            {{0, 0, {199, 0, 0, 200}}, {1, 0, {199, 0, 0, 200}}, {2, 0, {199, 0, 0, 200}}, {0, 1, {199, 0, 0, 200}},
                {2, 1, {199, 0, 0, 200}}, {0, 2, {199, 0, 0, 200}}, {1, 2, {199, 0, 0, 200}}, {2, 2, {199, 0, 0, 200}},
                {1, 1, {254, 254, 254, 200}}}},
        // A band with outline: outlined above and below, the band itself in
        // the text colour one row down.
        {"outline band", {}, 0, 0, 0, 2, 1, Look(0xFFFFFF, 0, 0x0000FF, false, true, {0, 1}),
            {{0, 0, {254, 0, 0, 255}}, {1, 0, {254, 0, 0, 255}}, {2, 0, {254, 0, 0, 255}}, {3, 0, {254, 0, 0, 255}},
                {0, 1, {255, 255, 255, 255}}, {1, 1, {255, 255, 255, 255}}, {2, 1, {255, 255, 255, 255}},
                {3, 1, {255, 255, 255, 255}}, {0, 2, {254, 0, 0, 255}}, {1, 2, {254, 0, 0, 255}},
                {2, 2, {254, 0, 0, 255}}, {3, 2, {254, 0, 0, 255}}}},
        // Shadow and outline: shadow at 3, outline over it, glyph at 1.
        {"shadow and outline", {255}, 1, 0, 0, 1, 1, Look(0xFF0000, 0x000000, 0x00FF00, true, true),
            {{0, 0, ring}, {1, 0, ring}, {2, 0, ring}, {0, 1, ring}, {2, 1, ring}, {0, 2, ring}, {1, 2, ring},
                {2, 2, ring}, {1, 1, {0, 0, 255, 255}}, {3, 3, {0, 0, 0, 254}}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGlyph glyph;
        // An empty coverage list, as in the band-only case, gives a null pixel pointer rather than
        // a pointer into an empty vector.
        glyph.pixels = c.coverage.empty() ? nullptr : c.coverage.data();
        glyph.pixelWidth = c.pixelWidth;
        // A zero width would divide by zero, so it gives height 0 directly.
        glyph.pixelHeight = c.pixelWidth == 0 ? 0 : static_cast<int>(c.coverage.size()) / c.pixelWidth;
        glyph.pitch = c.pixelWidth;
        glyph.xOffset = c.xOffset;
        glyph.yOffset = c.yOffset;
        glyph.cellWidth = c.cellWidth;
        glyph.cellHeight = c.cellHeight;
        const int width = PictureExtent(c.cellWidth, c.look);
        const int height = PictureExtent(c.cellHeight, c.look);
        // Eight spare bytes leave two unused pixels at the end of each row; the check below reads
        // them (x up to width + 1) to catch writes past the picture's width.
        const int pitch = width * 4 + 8;  // rows wider than the picture
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * height, 0);
        ComposeGlyph(glyph, c.look, pixels.data(), pitch, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width + 2; ++x) {
                std::array<int, 4> wanted = {0, 0, 0, 0};
                for (const CPixel& pixel : c.expected) {
                    if (pixel.x == x && pixel.y == y)
                        wanted = pixel.bgra;
                }
                const std::uint8_t* p = &pixels[static_cast<std::size_t>(y) * pitch + x * 4];
                EXPECT_EQ((std::array<int, 4> {p[0], p[1], p[2], p[3]}), wanted) << "at " << x << "," << y;
            }
        }
    }
}

TEST(GlyphComposition, ColourGlyphBringsItsOwnColour)
{
    // Two BGRA pixels; the second has alpha 0 yet keeps its colour bytes 40, 50, 60, so the
    // expected picture is these bytes copied unchanged, not tinted with the white look.
    const std::uint8_t bgra[] = {10, 20, 30, 255, 40, 50, 60, 0};
    CGlyph glyph;
    glyph.pixels = bgra;
    glyph.pixelWidth = glyph.cellWidth = 2;
    glyph.pixelHeight = glyph.cellHeight = 1;
    // bytesPerPixel 4 marks the pixels as colour; the coverage glyphs in the first test leave it
    // unset.
    glyph.bytesPerPixel = 4;
    glyph.pitch = 8;
    std::uint8_t picture[8] = {};
    ComposeGlyph(glyph, Look(0xFFFFFF, 0, 0, false, false), picture, 8, 2, 1);
    EXPECT_EQ((std::array<int, 8> {
                  picture[0], picture[1], picture[2], picture[3], picture[4], picture[5], picture[6], picture[7]}),
        (std::array<int, 8> {10, 20, 30, 255, 40, 50, 60, 0}));
}

}  // namespace
}  // namespace navarel
