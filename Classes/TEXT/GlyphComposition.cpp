/*
 * Composites one rendered glyph into a zeroed picture of 4-byte pixels in up to three layers.
 * ComposeGlyph draws the shadow, then the outline, then the glyph into the same pixels, and each
 * later layer reads what the earlier ones left: the outline blends over the shadow's alpha, and
 * the glyph blends over both. CPicture addresses the destination, ReadSource turns a glyph pixel
 * of either format into coverage and colour, and FillBandRows paints each layer's underline and
 * strikeout rows at that layer's offset.
 */
#include "TEXT/GlyphComposition.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace navarel {

namespace {

// The product of two 8-bit values as the pictures use it: (a × b) >> 8.
constexpr std::uint32_t Scale(std::uint32_t a, std::uint32_t b)
{
    // Approximates a × b / 255 with a shift, so 255 × 255 gives 254, not 255.
    return (a * b) >> 8;
}

struct CPicture {
    std::uint8_t* pixels;
    std::int32_t pitch;
    std::int32_t width;
    std::int32_t height;

    std::uint8_t* At(std::int32_t x, std::int32_t y) const { return pixels + y * pitch + x * 4; }
};

// Colour channels in memory order (blue, green, red) of 0xRRGGBB.
struct CChannels {
    std::uint32_t c[3];
    explicit CChannels(std::uint32_t rgb) : c {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF} { }
};

// Coverage and colour of one glyph pixel.
struct CSource {
    std::uint32_t coverage;
    CChannels color;
};

CSource ReadSource(const CGlyph& glyph, const CChannels& color, std::int32_t x, std::int32_t y)
{
    const std::uint8_t* p = glyph.pixels + y * glyph.pitch + x * glyph.bytesPerPixel;
    if (glyph.bytesPerPixel == 4) {
        CSource source {p[3], CChannels(0)};
        source.color.c[0] = p[0];
        source.color.c[1] = p[1];
        source.color.c[2] = p[2];
        return source;
    }
    return {p[0], color};
}

// Overwrites every column of each band row with opaque colour; the shift moves the bands with
// their layer, and rows shifted outside the picture are skipped.
void FillBandRows(const CPicture& picture, const CGlyphLook& look, std::int32_t shift, std::uint32_t rgb)
{
    const CChannels color(rgb);
    for (const CGlyphBand& band : look.bands) {
        for (std::int32_t row = band.position; row < band.position + band.size; ++row) {
            const std::int32_t y = row + shift;
            if (y < 0 || y >= picture.height)
                continue;
            for (std::int32_t x = 0; x < picture.width; ++x) {
                std::uint8_t* p = picture.At(x, y);
                p[0] = static_cast<std::uint8_t>(color.c[0]);
                p[1] = static_cast<std::uint8_t>(color.c[1]);
                p[2] = static_cast<std::uint8_t>(color.c[2]);
                p[3] = 255;
            }
        }
    }
}

// Visits every glyph pixel whose place, moved by offset, lies inside the
// picture.
template <typename Visit>
void ForEachGlyphPixel(const CGlyph& glyph, const CPicture& picture, std::int32_t offset, Visit visit)
{
    if (!glyph.pixels)
        return;
    const std::int32_t left = glyph.xOffset + offset;
    const std::int32_t top = glyph.yOffset + offset;
    // Only the right and bottom edges are clipped, by shortening the visited columns and rows.
    const std::int32_t columns = std::min(glyph.pixelWidth, picture.width - left);
    const std::int32_t rows = std::min(glyph.pixelHeight, picture.height - top);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x)
            visit(x, y, picture.At(left + x, top + y));
    }
}

// As the first layer on a zeroed picture, the shadow writes premultiplied colour straight over the
// pixels instead of blending: coverage 128 of a red channel of 200 stores (200 × 128) >> 8 = 100,
// with alpha 128.
void DrawShadow(const CGlyph& glyph, const CGlyphLook& look, const CPicture& picture, std::int32_t offset)
{
    const CChannels shadow(look.shadowColor);
    ForEachGlyphPixel(glyph, picture, offset, [&](std::int32_t x, std::int32_t y, std::uint8_t* p) {
        const std::uint32_t coverage = ReadSource(glyph, shadow, x, y).coverage;
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(Scale(shadow.c[i], coverage));
        p[3] = static_cast<std::uint8_t>(coverage);
    });
    FillBandRows(picture, look, offset, look.shadowColor);
}

void DrawOutline(const CGlyph& glyph, const CGlyphLook& look, const CPicture& picture)
{
    // Holds the outline coverage of each picture pixel; it is built before anything is drawn so
    // that overlapping neighbours keep their maximum rather than adding up.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(picture.width) * picture.height, 0);
    const auto raise = [&](std::int32_t x, std::int32_t y, std::uint8_t value) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return;
        std::uint8_t& m = mask[static_cast<std::size_t>(y) * picture.width + x];
        m = std::max(m, value);
    };
    if (glyph.pixels) {
        const CChannels none(0);
        for (std::int32_t y = 0; y < glyph.pixelHeight; ++y) {
            for (std::int32_t x = 0; x < glyph.pixelWidth; ++x) {
                const std::uint32_t coverage = ReadSource(glyph, none, x, y).coverage;
                if (coverage == 0)
                    continue;
                // An outlined glyph sits one pixel in, so the centre is the glyph pixel moved by
                // 1, and all eight neighbours of that centre receive its coverage.
                const std::int32_t cx = glyph.xOffset + x + 1;
                const std::int32_t cy = glyph.yOffset + y + 1;
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        if (dx != 0 || dy != 0)
                            raise(cx + dx, cy + dy, static_cast<std::uint8_t>(coverage));
                    }
                }
            }
        }
    }
    for (const CGlyphBand& band : look.bands) {
        for (std::int32_t row = band.position; row < band.position + band.size; ++row) {
            // Rows row and row + 2 together cover one row above and one row below the glyph's
            // band, which is drawn one row lower: a band at 10 of size 2 is glyph rows 11 and 12
            // and outline rows 10 to 13.
            for (const std::int32_t y : {row, row + 2}) {
                for (std::int32_t x = 0; x < picture.width; ++x)
                    raise(x, y, 255);
            }
        }
    }
    const CChannels outline(look.outlineColor);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint32_t a = mask[static_cast<std::size_t>(y) * picture.width + x];
            std::uint8_t* p = picture.At(x, y);
            // Without a shadow the outline is the first layer and overwrites the pixels with
            // premultiplied colour; with a shadow it is composited over the shadow's premultiplied
            // pixels.
            if (!look.shadow) {
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<std::uint8_t>(Scale(outline.c[i], a));
                p[3] = static_cast<std::uint8_t>(a);
                continue;
            }
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(255, Scale(outline.c[i], a) + Scale(p[i], 255 - a)));
            p[3] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, a + Scale(255 - a, p[3])));
        }
    }
}

void DrawGlyph(const CGlyph& glyph, const CGlyphLook& look, const CPicture& picture, std::int32_t offset)
{
    const CChannels color(look.color);
    if (!look.shadow && !look.outline) {
        ForEachGlyphPixel(glyph, picture, offset, [&](std::int32_t x, std::int32_t y, std::uint8_t* p) {
            const CSource source = ReadSource(glyph, color, x, y);
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>(source.color.c[i]);
            p[3] = static_cast<std::uint8_t>(source.coverage);
        });
    } else {
        ForEachGlyphPixel(glyph, picture, offset, [&](std::int32_t x, std::int32_t y, std::uint8_t* p) {
            const CSource source = ReadSource(glyph, color, x, y);
            const std::uint32_t coverage = source.coverage;
            const std::uint32_t alpha = std::min<std::uint32_t>(255, coverage + Scale(255 - coverage, p[3]));
            // This branch is reached only with coverage 255, since (255 − coverage) × p[3] >> 8
            // otherwise stays below 255 − coverage; the glyph colour then hides whatever is
            // beneath.
            if (alpha == 255) {
                for (int i = 0; i < 3; ++i)
                    p[i] = static_cast<std::uint8_t>(source.color.c[i]);
            } else if (alpha > 0) {
                // The premultiplied mix is divided by the new alpha so that unpremultiplied colour
                // is stored: coverage 128 of white over opaque black gives alpha 254 and mixed
                // 127, and 127 ÷ (254 / 255) rounds to 128.
                const double share = alpha / 255.0;
                for (int i = 0; i < 3; ++i) {
                    const double mixed = Scale(source.color.c[i], coverage) + Scale(p[i], 255 - coverage);
                    p[i] = static_cast<std::uint8_t>(std::min(255.0, std::round(mixed / share)));
                }
            }
            p[3] = static_cast<std::uint8_t>(alpha);
        });
    }
    FillBandRows(picture, look, offset, look.color);
}

}  // namespace

void ComposeGlyph(const CGlyph& glyph, const CGlyphLook& look, std::uint8_t* pixels, std::int32_t pitch,
    std::int32_t width, std::int32_t height)
{
    const CPicture picture {pixels, pitch, width, height};
    // With an outline the glyph moves one pixel in to leave room for the ring, and the shadow then
    // sits at 3, two beyond the glyph; without an outline the shadow sits at 1.
    const std::int32_t glyphOffset = look.outline ? 1 : 0;
    if (look.shadow)
        DrawShadow(glyph, look, picture, 1 + (look.outline ? 2 : 0));
    if (look.outline)
        DrawOutline(glyph, look, picture);
    DrawGlyph(glyph, look, picture, glyphOffset);
}

}  // namespace navarel
