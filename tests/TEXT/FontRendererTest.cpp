/*
 * Tests CFontRenderer, which picks among its CFont sources by face and size and turns a character
 * code and colours into a picture clipped from a shared surface. CAtlas packs pictures in rows
 * onto fixed-size surfaces, and a picture too big for an atlas gets a surface of its own. Equal
 * code, settings and colours give the same surface and rectangle, even from another renderer,
 * because the glyph cache is shared by the process. Most tests draw with test::CFixedFont, whose
 * bands, widths, missing codes and select count they set and read; one uses real FreeType,
 * pre-rendered and system sources.
 */
#include "TextTestSupport.h"

#include "DISPLAY/CPoint.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CFreeTypeFont.h"
#include "TEXT/CRenderedFont.h"
#include "TEXT/CSystemFont.h"
#include "font/CRenderedFontWriter.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

using test::CFixedFont;
using Clipped = CFontRenderer::CClippedSurface;

// Builds a rectangle from left, top, width and height, the form every expected rectangle below
// uses.
CRect Rect(int x, int y, int w, int h)
{
    return CRect(x, y, w, h, RectForm::LeftTopWidthHeight);
}

TEST(FontAtlas, PicturesGoInRowsWithAGapAndAFullAtlasStartsAFreshSurface)
{
    CSurfaceFactory surfaces;
    // A 20 by 10 atlas. A one-pixel gap separates pictures, and the steps below fill its rows
    // until nothing more fits.
    CFontRenderer::CAtlas atlas(&surfaces, 20, 10);
    struct CStep {
        int w;
        int h;
        CRect rect;
        int surface;  // 0 first atlas surface, 1 the next, 2 a surface of its own
    };
    // Row one holds 8x3 at x 0 and 8x4 at x 9. Another 8-wide picture at 18 would pass 20, so the
    // next row starts at y 5, one below the tallest, 4. That row reaches 20 exactly with the 5x1
    // at 15. A 6x2 fits neither that row nor a new one, since 5 + 5 + 1 passes 10, so a fresh
    // surface starts. The 30-wide picture gets its own surface. The 1x1 lands on the fresh atlas
    // at x 7, after 6 plus the gap.
    const CStep steps[] = {
        {8, 3, Rect(0, 0, 8, 3), 0},
        {8, 4, Rect(9, 0, 8, 4), 0},
        {8, 2, Rect(0, 5, 8, 2), 0},  // row full: one below the tallest
        {5, 5, Rect(9, 5, 5, 5), 0},
        {5, 1, Rect(15, 5, 5, 1), 0},  // exactly to the right edge
        {6, 2, Rect(0, 0, 6, 2), 1},  // atlas full: a fresh surface
        {30, 4, Rect(0, 0, 30, 4), 2},  // larger than the atlas
        {1, 1, Rect(7, 0, 1, 1), 1},
    };
    // One slot per expected surface; the first picture seen in a slot fixes the pointer later
    // steps must match.
    std::shared_ptr<ISurface> seen[3];
    for (const CStep& step : steps) {
        const Clipped picture = atlas.Allocate(step.w, step.h);
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_EQ(picture.rect, step.rect) << step.w << "x" << step.h;
        if (!seen[step.surface])
            seen[step.surface] = picture.surface;
        EXPECT_EQ(picture.surface, seen[step.surface]) << step.w << "x" << step.h;
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->GetWidth(), 20);
    // The oversized surface is exactly as wide as its picture, not the atlas width.
    EXPECT_EQ(seen[2]->GetWidth(), 30);
    // Fresh surfaces are cleared 32-bit pictures.
    for (const auto& surface : seen) {
        EXPECT_EQ(surface->GetPixelBits(), ISurface::PIXEL_BITS_32);
        for (int y = 0; y < surface->GetHeight(); ++y) {
            for (int x = 0; x < surface->GetWidth(); ++x)
                ASSERT_EQ(surface->GetPixel(CPoint(x, y)), 0u);
        }
    }
}

// Keeps the font beside its renderer so a test can change the font's bands, widths and missing
// codes after the renderer is made.
class FontRendererTest : public ::testing::Test {
protected:
    // Each test uses faces of its own: the glyph cache is shared by the
    // whole process.
    CFontRenderer& MakeRenderer(const std::string& face)
    {
        // Calling again replaces the fixture's earlier font and renderer.
        m_font = std::make_shared<CFixedFont>(face);
        m_renderer = std::make_unique<CFontRenderer>(std::vector<std::shared_ptr<CFont>> {m_font}, &m_surfaces);
        return *m_renderer;
    }
    // Pictures sit at an offset inside a shared surface, so x and y are taken relative to the
    // picture's rectangle.
    static std::uint32_t Pixel(const Clipped& picture, int x, int y)
    {
        return picture.surface->GetPixel(CPoint(picture.rect.GetLeft() + x, picture.rect.GetTop() + y));
    }

    CSurfaceFactory m_surfaces;
    std::shared_ptr<CFixedFont> m_font;
    std::unique_ptr<CFontRenderer> m_renderer;
};

TEST_F(FontRendererTest, SameCodeAndSettingsGiveTheSamePicture)
{
    CFontRenderer& renderer = MakeRenderer("Same");
    // SetFont returns false on success; a 16-pixel cell makes the picture 16 wide with no effects.
    ASSERT_FALSE(renderer.SetFont("Same", 128, 16, false, false, false, false));
    const Clipped first = renderer.RenderGlyph(0x82A0, 0xFFFFFF, 0, 0);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.rect.GetWidth(), 16);
    // The same code and colour give an equal clipped picture, the same surface and rectangle,
    // while another colour gives another picture.
    EXPECT_EQ(renderer.RenderGlyph(0x82A0, 0xFFFFFF, 0, 0), first);
    EXPECT_FALSE(renderer.RenderGlyph(0x82A0, 0xFF0000, 0, 0) == first);
    // Alpha is stored in the top byte, so an opaque white pixel reads 0xFFFFFFFF.
    EXPECT_EQ(Pixel(first, 3, 3), 0xFFFFFFFFu);
    // Another renderer with the same settings shares the picture.
    CFontRenderer other(std::vector<std::shared_ptr<CFont>> {std::make_shared<CFixedFont>("Same")}, &m_surfaces);
    ASSERT_FALSE(other.SetFont("Same", 128, 16, false, false, false, false));
    EXPECT_EQ(other.RenderGlyph(0x82A0, 0xFFFFFF, 0, 0), first);
}

TEST_F(FontRendererTest, PictureSizeGrowsWithShadowAndOutline)
{
    CFontRenderer& renderer = MakeRenderer("Sizes");
    ASSERT_FALSE(renderer.SetFont("Sizes", 128, 10, false, false, false, false));
    struct CCase {
        bool shadow;
        bool outline;
        int extent;
        int glyphAt;  // first covered pixel
    };
    // A shadow adds one pixel to the right and bottom and an outline one on every side, so 10
    // grows to 11, 12 or 13, and with an outline the glyph starts at 1 instead of 0.
    const CCase cases[] = {{false, false, 10, 0}, {true, false, 11, 0}, {false, true, 12, 1}, {true, true, 13, 1}};
    for (const CCase& c : cases) {
        renderer.SetShadow(c.shadow);
        renderer.SetOutline(c.outline);
        const Clipped picture = renderer.RenderGlyph(0x8250, 0x0000FF, 0x00FF00, 0xFF0000);
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_EQ(picture.rect.GetWidth(), c.extent);
        EXPECT_EQ(picture.rect.GetHeight(), c.extent);
        // Alpha is stored in the top byte, so an opaque blue glyph pixel reads 0xFF0000FF.
        EXPECT_EQ(Pixel(picture, c.glyphAt, c.glyphAt), 0xFF0000FFu);
        // The far corner belongs to the shadow: its alpha is pinned at 255 alone and at 254 when
        // an outline is drawn too.
        if (c.shadow)
            EXPECT_EQ(Pixel(picture, c.extent - 1, c.extent - 1) >> 24, c.outline ? 254u : 255u);
    }
}

TEST_F(FontRendererTest, SpaceIsTransparentUnlessABandCrossesIt)
{
    CFontRenderer& renderer = MakeRenderer("Space");
    // The first two numbers are the underline's row and thickness; the last flag stays off in this
    // test, so only they matter.
    m_font->SetBands(7, 2, 4, 1);
    for (const bool underline : {false, true}) {
        ASSERT_FALSE(renderer.SetFont("Space", 128, 10, false, false, underline, false));
        const Clipped picture = renderer.RenderGlyph(0x20, 0xFFFFFF, 0, 0);
        ASSERT_FALSE(picture.IsEmpty());
        // A space is 5 wide in this font and has no ink, so only the underline rows 7 and 8 are
        // painted.
        EXPECT_EQ(picture.rect.GetWidth(), 5);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 5; ++x) {
                const bool band = underline && (y == 7 || y == 8);
                EXPECT_EQ(Pixel(picture, x, y), band ? 0xFFFFFFFFu : 0u) << x << "," << y << " " << underline;
            }
        }
    }
}

TEST_F(FontRendererTest, UnderlineBelowTheCellMovesIntoItsLastRows)
{
    CFontRenderer& renderer = MakeRenderer("Space");
    // The underline starts at row 10 of a 10-row cell.
    m_font->SetBands(10, 2, 4, 1);
    ASSERT_FALSE(renderer.SetFont("Space", 128, 10, false, false, true, false));
    // A colour of its own: pictures are cached for the whole process.
    const Clipped picture = renderer.RenderGlyph(0x20, 0x123456, 0, 0);
    ASSERT_FALSE(picture.IsEmpty());
    // Two rows starting at 10 do not fit a 10-row cell, so the band moves up to rows 8 and 9,
    // ending on the cell's last row.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(Pixel(picture, 0, y), y >= 8 ? 0xFF123456u : 0u) << y;
}

TEST_F(FontRendererTest, NoPictureWithoutFontForCodeZeroOrAMissingGlyph)
{
    CFontRenderer& renderer = MakeRenderer("Missing");
    EXPECT_TRUE(renderer.RenderGlyph('A', 0xFFFFFF, 0, 0).IsEmpty());  // nothing selected yet
    // An unknown face fails selection and, with nothing chosen before, leaves no current font.
    EXPECT_TRUE(renderer.SetFont("Elsewhere", 128, 12, false, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), nullptr);
    ASSERT_FALSE(renderer.SetFont("Missing", 128, 12, false, false, false, false));
    m_font->SetMissing('B');
    // Code 0 is not drawn, and a code the font reports missing gives an empty picture rather than
    // a blank one.
    EXPECT_TRUE(renderer.RenderGlyph(0, 0xFFFFFF, 0, 0).IsEmpty());
    EXPECT_TRUE(renderer.RenderGlyph('B', 0xFFFFFF, 0, 0).IsEmpty());
    EXPECT_FALSE(renderer.RenderGlyph('A', 0xFFFFFF, 0, 0).IsEmpty());
    // A failed selection keeps the source, but the stored face changes.
    EXPECT_TRUE(renderer.SetFont("Elsewhere", 128, 12, true, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), m_font.get());
    EXPECT_EQ(renderer.GetFace(), "Elsewhere");
    // Bold is stored even though this selection failed.
    EXPECT_TRUE(renderer.IsBold());
}

TEST_F(FontRendererTest, PictureLargerThanAnAtlasGetsItsOwnSurface)
{
    CFontRenderer& renderer = MakeRenderer("Huge");
    m_font->SetWidth(0x889F, 600);
    ASSERT_FALSE(renderer.SetFont("Huge", 128, 250, false, false, false, false));
    renderer.SetOutline(true);
    const Clipped picture = renderer.RenderGlyph(0x889F, 0xFFFFFF, 0, 0);
    ASSERT_FALSE(picture.IsEmpty());
    // A 600-wide glyph at size 250 with an outline becomes 602 by 252, larger than an atlas, so it
    // sits alone at 0,0 on a surface of exactly that width.
    EXPECT_EQ(picture.rect, Rect(0, 0, 602, 252));
    EXPECT_EQ(picture.surface->GetWidth(), 602);
    EXPECT_EQ(Pixel(picture, 601, 251) >> 24, 255u);  // outline's last corner
}

TEST_F(FontRendererTest, CharacterCodesByCharset)
{
    CFontRenderer& renderer = MakeRenderer("Codes");
    struct CCase {
        std::int32_t charset;
        const char* text;
        std::uint16_t code;
    };
    // Charset 0 joins a lead byte and its follower into one big-endian code, keeps a lone single
    // byte as itself and a lead byte with nothing after it as the byte alone. Charset 1 pairs
    // bytes the same way. Charset 2 decodes UTF-8, and a four-byte sequence gives its first UTF-16
    // unit, 0xD83D. Empty text gives 0, and charset 5 gives 0 for any text.
    const CCase cases[] = {
        {0, "A", 0x41},
        {0, "\x82\xa0\x82\xa2", 0x82A0},
        {0, "\xb1", 0xB1},
        {0, "\x82", 0x82},  // lead byte at the end of the text
        {1, "\xa4\xa2", 0xA4A2},
        {2, "\xe3\x81\x82", 0x3042},
        {2, "\xf0\x9f\x98\x80", 0xD83D},
        {2, "", 0},
        {5, "A", 0},
    };
    for (const CCase& c : cases) {
        renderer.SetCharset(c.charset);
        EXPECT_EQ(renderer.GetCharCode(c.text), c.code) << c.charset << " " << c.text;
    }
    // SetCharset also passes the charset to the font source, which keeps the last one set.
    EXPECT_EQ(m_font->GetCharset(), 5);
}

TEST(FontSources, FaceChoosesTheFirstSourceThatAcceptsIt)
{
    auto files = std::make_shared<test::CMemoryFiles>();
    CRenderedFontWriter writer("rft1", false);
    CSurface glyph;
    ASSERT_FALSE(glyph.Init(4, 4, ISurface::PIXEL_BITS_8, 0));
    glyph.Fill(200);
    ASSERT_FALSE(writer.AddGlyphSurface('A', glyph));
    // The pre-rendered source finds a file by face and size, so this file serves Goth only at size
    // 24.
    files->Put("Goth_24.rft", writer.Build());
    auto freeType = std::make_shared<CFreeTypeFont>(files);
    auto rendered = std::make_shared<CRenderedFont>(std::make_shared<CPng>(), files);
    auto system = std::make_shared<CSystemFont>();
    CSurfaceFactory surfaces;
    // Sources are tried in list order. The FreeType source sees the same files but declines Goth,
    // so the pre-rendered source takes size 24. With no file for size 20, the system source takes
    // that size.
    CFontRenderer renderer({freeType, rendered, system}, &surfaces);
    ASSERT_FALSE(renderer.SetFont("Goth", 128, 24, false, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), rendered.get());
    ASSERT_FALSE(renderer.SetFont("Goth", 128, 20, false, false, false, false));
    EXPECT_EQ(renderer.GetCurrentFont(), system.get());
}

}  // namespace
}  // namespace navarel

namespace navarel {
namespace {

TEST(FontSources, SwitchingBetweenKnownSelectionsAsksNoSourceAgain)
{
    auto first = std::make_shared<test::CFixedFont>("SwitchA");
    auto second = std::make_shared<test::CFixedFont>("SwitchB");
    CSurfaceFactory surfaces;
    CFontRenderer renderer({first, second}, &surfaces);
    const auto select = [&](const char* face, std::uint8_t size) {
        return renderer.SetFont(face, 128, size, false, false, false, false);
    };
    // B at 10 asks the first source, which declines, and then the second. A at 10 asks the first.
    // B at 10 again is remembered and asks neither, leaving counts 2 and 1.
    ASSERT_FALSE(select("SwitchB", 10));
    ASSERT_FALSE(select("SwitchA", 10));
    ASSERT_FALSE(select("SwitchB", 10));
    EXPECT_EQ(renderer.GetCurrentFont(), second.get());
    EXPECT_EQ(first->GetSelectCount(), 2);
    EXPECT_EQ(second->GetSelectCount(), 1);
    // A new size is a new selection: B at 12 asks the first source (3) and the second (2). B at 10
    // is remembered. C asks both and fails, and the repeated C asks neither, so a failure is
    // remembered too, ending at 4 and 3.
    ASSERT_FALSE(select("SwitchB", 12));
    EXPECT_EQ(second->GetSelectCount(), 2);
    ASSERT_FALSE(select("SwitchB", 10));
    EXPECT_TRUE(select("SwitchC", 10));
    EXPECT_TRUE(select("SwitchC", 10));
    EXPECT_EQ(first->GetSelectCount(), 4);
    EXPECT_EQ(second->GetSelectCount(), 3);
    // The source takes the face again (size 10 after 12) only to draw a
    // picture that is not cached.
    const auto picture = renderer.RenderGlyph(0x8250, 0xFFFFFF, 0, 0);
    ASSERT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.rect.GetWidth(), 10);
    EXPECT_EQ(second->GetSelectCount(), 4);
    // The source already holds size 10, so a second uncached picture selects nothing.
    renderer.RenderGlyph(0x8251, 0xFFFFFF, 0, 0);
    EXPECT_EQ(second->GetSelectCount(), 4);
}

}  // namespace
}  // namespace navarel
