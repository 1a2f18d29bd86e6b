/*
 * Checks CTextRenderer layout with CFixedFont, whose widths make every position an exact integer.
 * Cases cover line breaking around prohibited characters, hanging and refused units, cutting of
 * long runs, overflow of the area and indents for bracket pairs. Others cover alignment, ruby
 * spacing, vertical lines, glyph layers, the click-wait glyph, Clear, prohibition sets, and the
 * size and anchors of the whole text. Make rebuilds the renderer for each case, and Text writes
 * each scenario in the renderer's charset, so most cases run under both Shift_JIS and UTF-8.
 */
#include "TextTestSupport.h"

#include "FILE/CharsetText.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CTextRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace navarel {
namespace {

using test::CFixedFont;

// Where a block stands in its line: x and width.
struct CPlaced {
    int x;
    int width;
    // Defaulted comparison lets EXPECT_EQ compare whole lines; the stream operator below lets
    // gtest print a mismatch.
    bool operator==(const CPlaced&) const = default;
};
using CLines = std::vector<std::vector<CPlaced>>;

std::ostream& operator<<(std::ostream& out, const CPlaced& placed)
{
    return out << "{" << placed.x << "," << placed.width << "}";
}

// Base glyphs are 20 pixels wide (10 for one-byte codes), ruby glyphs 10
// (5), and a block is 30 high: every position is an exact integer.
class TextLayoutTest : public ::testing::Test {
protected:
    // A new CFontRenderer is built over m_font on each call, so a font swapped in before Make is
    // the one used. The tweak runs after the defaults (area 100 × 300, size 20, ruby 10), so it
    // can override any of them.
    CTextRenderer& Make(std::int32_t charset, const std::function<void(CTextProperty&)>& tweak = {})
    {
        auto fonts = std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>> {m_font}, &m_surfaces);
        m_renderer = std::make_unique<CTextRenderer>(fonts, &m_layers);
        m_renderer->SetCharset(charset);
        CTextProperty property;
        property.face = property.rubyface = m_font->GetFace();
        property.size = 20;
        property.rubysize = 10;
        property.width = 100;
        property.height = 300;
        if (tweak)
            tweak(property);
        m_renderer->SetProperty(property);
        m_charset = charset;
        return *m_renderer;
    }
    // Scenario text written in UTF-8, in the renderer's charset.
    std::string Text(const char* utf8) const
    {
        // Charset 2 takes the UTF-8 text as it is; any other charset gets it converted to
        // Shift_JIS.
        return m_charset == 2 ? std::string(utf8) : ConvertFromUtf8(Charset::ShiftJis, utf8);
    }
    std::int32_t Print(const char* utf8) { return m_renderer->Print(Text(utf8).c_str()); }
    CLines Lines()
    {
        // Layout runs before the read so the block positions are up to date.
        m_renderer->Layout();
        CLines lines;
        for (const auto& line : m_renderer->GetLines()) {
            lines.emplace_back();
            for (const auto& block : line->GetBlocks())
                lines.back().push_back({block->GetX(), block->GetBlockWidth()});
        }
        return lines;
    }

    std::shared_ptr<CFixedFont> m_font = std::make_shared<CFixedFont>("Fixed");
    CSurfaceFactory m_surfaces;
    CLayerFactory m_layers {nullptr, nullptr};
    std::unique_ptr<CTextRenderer> m_renderer;
    std::int32_t m_charset = 0;
};

TEST_F(TextLayoutTest, LineBreakingCases)
{
    struct CCase {
        const char* name;
        std::function<void(CTextProperty&)> tweak;
        const char* text;
        std::int32_t answer;
        CLines lines;
    };
    // Sets the area width and whether marks may hang past its edge; hanging is on unless asked
    // otherwise.
    const auto width = [](int w, bool hung = true) {
        return [w, hung](CTextProperty& p) {
            p.width = w;
            p.hung = hung;
        };
    };
    // Answers are the number of characters printed or an error code. With letters 10 wide, "Hello"
    // is 50 and the space ends at 60, so "world" would reach 110 and goes down whole. In "abc12.",
    // the letters form one 30-wide unit. In the 40-wide cases, 。 either hangs at x 40 with an
    // empty line after it, or takes い down with it. "abcd" is 40 wide, more than the area of 30,
    // so it is refused.
    const CCase cases[] = {
        {"a word that does not fit goes down whole", width(100), "Hello world", 11, {{{0, 50}, {50, 10}}, {{0, 50}}}},
        {"digits and punctuation are units of their own", width(100), "abc12.", 6,
            {{{0, 30}, {30, 10}, {40, 10}, {50, 10}}}},
        {"head-prohibited mark hangs past the edge", width(40), "あい。", 3, {{{0, 20}, {20, 20}, {40, 20}}, {}}},
        {"without hanging the last character is carried", width(40, false), "あい。", 3,
            {{{0, 20}}, {{0, 20}, {20, 20}}}},
        {"a line-end opening bracket moves down", width(60), "あい「う", 4, {{{0, 20}, {20, 20}}, {{0, 20}, {20, 20}}}},
        {"after a line break a mark may start the line", width(100), "あ\n。", 2, {{{0, 20}}, {{0, 20}}}},
        {"a unit wider than the area is refused", width(30), "ab abcd", CTextRenderer::kUnitTooWide,
            {{{0, 20}, {20, 10}}}},
    };
    for (const std::int32_t charset : {0, 2}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (charset == 2 ? " (UTF-8)" : " (Shift_JIS)"));
            Make(charset, c.tweak);
            EXPECT_EQ(Print(c.text), c.answer);
            EXPECT_EQ(Lines(), c.lines);
        }
    }
}

// 2000 bytes are cut into 1023 and 977: 1023 × 10 = 10230 and 977 × 10 = 9770, both on one line in
// an area 20000 wide.
TEST_F(TextLayoutTest, LongLatinRunsAreCutInto1023ByteUnits)
{
    CTextRenderer& renderer = Make(0, [](CTextProperty& p) { p.width = 20000; });
    const std::string run(2000, 'x');
    EXPECT_EQ(renderer.Print(run.c_str()), 2000);
    EXPECT_EQ(Lines(), (CLines {{{0, 10230}, {10230, 9770}}}));
}

// Each line is 30 high, so a second line would end at 60, past the area's height of 40, and the
// third character is refused. rest then points at its first byte, 6 bytes in UTF-8 and 4 in
// Shift_JIS, and the counter is back to the two characters placed.
TEST_F(TextLayoutTest, OverflowAnswersMinusTwoAndRestoresTheCounter)
{
    for (const std::int32_t charset : {0, 2}) {
        CTextRenderer& renderer = Make(charset, [](CTextProperty& p) {
            p.width = 40;
            p.height = 40;
        });
        const std::string text = Text("あいう");
        const char* rest = nullptr;
        EXPECT_EQ(renderer.Print(text.c_str(), &rest), CTextRenderer::kAreaFull);
        EXPECT_EQ(rest, text.c_str() + (charset == 2 ? 6 : 4));
        EXPECT_EQ(renderer.GetCharCount(), 2);
        // The line started for the refused block stays on the page.
        EXPECT_EQ(Lines(), (CLines {{{0, 20}, {20, 20}}, {}}));
        EXPECT_EQ(renderer.GetCurrentLine(), 1);
        EXPECT_EQ(renderer.GetTextHeight(), 30);
    }
}

// Lines wrapped inside 「 」 are indented until 」 closes the pair; later lines start at the edge.
TEST_F(TextLayoutTest, BracketPairsIndentWrappedLinesUntilTheirCloser)
{
    for (const std::int32_t charset : {0, 2}) {
        CTextRenderer& renderer = Make(charset);
        renderer.SetIndentPairs({{Text("「"), Text("」")}}, false);
        EXPECT_EQ(Print("あ「いうえおか」きくけこさし"), 14);
        EXPECT_EQ(Lines(),
            (CLines {{{0, 20}, {20, 20}, {40, 20}, {60, 20}, {80, 20}}, {{0, 40}, {40, 20}, {60, 20}, {80, 20}},
                {{0, 20}, {20, 20}, {40, 20}, {60, 20}, {80, 20}}, {{0, 20}}}));

        // When the indent and the next block no longer fit, the indent goes:
        // the bracket that ended the line comes down with the next character
        // and the line after starts at the edge.
        Make(charset, [](CTextProperty& p) { p.width = 60; });
        m_renderer->SetIndentPairs({{Text("「"), Text("」")}}, false);
        EXPECT_EQ(Print("あい「うえおか"), 7);
        EXPECT_EQ(Lines(), (CLines {{{0, 20}, {20, 20}}, {{0, 20}, {20, 20}, {40, 20}}, {{0, 20}, {20, 20}}}));
    }
}

TEST_F(TextLayoutTest, ACloserThatEndsTheIndentWhileItIsPlacedIsTakenOnce)
{
    // Widening 」 to 30 in both numberings makes the closer overrun the indented line; the font
    // must be replaced before Make, which builds the font renderer from m_font.
    m_font = std::make_shared<CFixedFont>("FixedWideCloser");
    m_font->SetWidth(0x8176, 30);  // 」
    m_font->SetWidth(0x300D, 30);
    for (const std::int32_t charset : {0, 2}) {
        CTextRenderer& renderer = Make(charset, [](CTextProperty& p) { p.width = 60; });
        renderer.SetIndentPairs({{Text("「"), Text("」")}}, false);
        // The closer does not fit after the indent: the indent goes while
        // the closer is placed (it then hangs on the full line), and the
        // closer finds nothing left to close.
        EXPECT_EQ(Print("あ「いう」え"), 6);
        EXPECT_EQ(Lines(), (CLines {{{0, 20}, {20, 20}, {40, 20}}, {{0, 40}, {40, 20}, {60, 30}}, {{0, 20}}}));
    }
}

TEST_F(TextLayoutTest, AlignmentsPlaceTheBlocksOfALine)
{
    struct CCase {
        std::int32_t align;
        const char* text;
        std::vector<CPlaced> line;
    };
    // Centring 60 of 100 starts at 20, and 50 of 100 starts at 25; right alignment starts at 40.
    // Equalize splits the slack across the gaps: 40 over two gaps gives x 0, 40, 80, and with
    // "あaい" 50 over two gaps gives 0, 45, 80. A single character stays at the left.
    const CCase cases[] = {
        {TEXT_ALIGN_LEFT, "あいう", {{0, 20}, {20, 20}, {40, 20}}},
        {TEXT_ALIGN_CENTER, "あいう", {{20, 20}, {40, 20}, {60, 20}}},
        {TEXT_ALIGN_CENTER, "あいa", {{25, 20}, {45, 20}, {65, 10}}},
        {TEXT_ALIGN_RIGHT, "あいう", {{40, 20}, {60, 20}, {80, 20}}},
        {TEXT_ALIGN_EQUALIZE, "あいう", {{0, 20}, {40, 20}, {80, 20}}},
        {TEXT_ALIGN_EQUALIZE, "あaい", {{0, 20}, {45, 10}, {80, 20}}},
        {TEXT_ALIGN_EQUALIZE, "あ", {{0, 20}}},
    };
    for (const CCase& c : cases) {
        Make(2, [&](CTextProperty& p) { p.align = c.align; });
        Print(c.text);
        EXPECT_EQ(Lines(), (CLines {c.line})) << c.align << " " << c.text;
    }
}

TEST_F(TextLayoutTest, RubyWiderOrNarrowerThanItsBaseIsSpreadEvenly)
{
    struct CCase {
        const char* base;
        const char* ruby;
        int blockWidth;
        std::vector<int> baseX;
        std::vector<int> rubyX;
    };
    // A ruby wider than its base widens the block and centres the base: あ with three 10-wide ruby
    // characters gives 30, with the base at 5. A narrower ruby is centred: か over 60 sits at 25.
    // The block is 32 high (spacetop 2, ruby 10 and base 20), which puts the ruby at y 2 and the
    // base at y 12.
    const CCase cases[] = {
        {"あ", "あいう", 30, {5}, {0, 10, 20}}, {"あいう", "か", 60, {0, 20, 40}, {25}},
        {"あい", "かきくけ", 40, {0, 20}, {0, 10, 20, 30}},
        {"あ", "abc", 20, {0}, {1, 7, 13}},  // gaps of (20 - 15) / 4
    };
    for (const std::int32_t charset : {0, 2}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(c.ruby);
            CTextRenderer& renderer = Make(charset, [](CTextProperty& p) { p.spacetop = 2; });
            // AddText answers the count of base and ruby characters together.
            EXPECT_EQ(renderer.AddText(Text(c.base).c_str(), Text(c.ruby).c_str()),
                static_cast<std::int32_t>(c.baseX.size() + c.rubyX.size()));
            const auto& block = *renderer.GetLines()[0]->GetBlocks()[0];
            EXPECT_EQ(block.GetBlockWidth(), c.blockWidth);
            EXPECT_EQ(block.GetBlockHeight(), 32);
            std::vector<int> baseX;
            for (const auto& ch : block.GetBaseChars()) {
                baseX.push_back(ch->GetX());
                EXPECT_EQ(ch->GetY(), 12);
            }
            std::vector<int> rubyX;
            for (const auto& ch : block.GetRubyChars()) {
                rubyX.push_back(ch->GetX());
                EXPECT_EQ(ch->GetY(), 2);
            }
            EXPECT_EQ(baseX, c.baseX);
            EXPECT_EQ(rubyX, c.rubyX);
        }
    }
}

TEST_F(TextLayoutTest, VerticalLinesTurnAboutTheAreaCornerAndStackLeftwards)
{
    CTextRenderer& renderer = Make(0, [](CTextProperty& p) {
        p.width = 40;
        p.vertical = true;
    });
    Print("あいう");
    renderer.Update(CMatrix2D(), 1.0f);
    const auto origin = [&](int line, int block) {
        const auto& c = *renderer.GetLines()[line]->GetBlocks()[block]->GetBaseChars()[0];
        return std::pair<float, float>(c.GetWorldMatrix().GetTx(), c.GetWorldMatrix().GetTy());
    };
    EXPECT_EQ(renderer.GetLines()[0]->GetRotate(), 90);
    EXPECT_EQ(origin(0, 0), (std::pair<float, float>(-10.0f, 0.0f)));
    EXPECT_EQ(origin(0, 1), (std::pair<float, float>(-10.0f, 20.0f)));
    EXPECT_EQ(origin(1, 0), (std::pair<float, float>(-40.0f, 0.0f)));
}

TEST_F(TextLayoutTest, CharactersGetGlyphLayersAnchoredAtTheirCentre)
{
    CTextRenderer& renderer = Make(0, [](CTextProperty& p) {
        p.kerning = 3;
        p.layermode = LAYER_MODE_ADD;
    });
    m_font->SetMissing('z');
    Print("あz");
    const auto& blocks = renderer.GetLines()[0]->GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    const auto& c = *blocks[0]->GetBaseChars()[0];
    ASSERT_NE(c.GetGlyphLayer(), nullptr);
    // The advance is the 20-wide glyph plus kerning 3, and the anchor is the glyph's centre, 10
    // and 10.
    EXPECT_EQ(c.GetAdvance(), 23);
    EXPECT_EQ(c.GetAnchorX(), 10);
    EXPECT_EQ(c.GetAnchorY(), 10);
    EXPECT_EQ(c.GetGlyphLayer()->GetWidth(), 20);
    EXPECT_EQ(c.GetGlyphLayer()->GetLayerMode(), LAYER_MODE_ADD);
    EXPECT_EQ(blocks[0]->GetBlockWidth(), 23);
    // A character without a picture has no layer and no width, but counts.
    const auto& missing = *blocks[1]->GetBaseChars()[0];
    EXPECT_EQ(missing.GetGlyphLayer(), nullptr);
    EXPECT_EQ(missing.GetAdvance(), 0);
    EXPECT_EQ(missing.GetIndex(), 1);
    EXPECT_EQ(renderer.GetCharCount(), 2);
}

TEST_F(TextLayoutTest, ClickWaitGlyphFollowsTheTextOrGoesBelowIt)
{
    auto glyph = std::make_shared<CLayer>(nullptr, nullptr);
    auto picture = std::make_shared<CSurface>();
    ASSERT_FALSE(picture->Init(10, 10, ISurface::PIXEL_BITS_32, 0));
    glyph->SetSurface(picture);
    struct CCase {
        bool hung;
        const char* text;
        int line;  // -1: after the last block, -2: below the first block, else at this line's start
        int left;
        int top;
    };
    const CCase cases[] = {
        {true, "", 0, 0, 0},
        {true, "あい", -1, 20, 0},
        {false, "あい", -2, 0, 30},
        {false, "あ", -1, 20, 0},
    };
    for (const CCase& c : cases) {
        CTextRenderer& renderer = Make(0, [&](CTextProperty& p) {
            p.width = 40;
            p.hung = c.hung;
        });
        Print(c.text);
        // Set to -1 so the test sees SetGlyph move it.
        glyph->SetLeft(-1);
        glyph->SetTop(-1);
        renderer.SetGlyph(glyph);
        const auto& line = *renderer.GetLines()[0];
        if (c.line >= 0) {
            EXPECT_EQ(line.GetGlyph(), glyph);
        } else {
            const auto& block = c.line == -1 ? *line.GetBlocks().back() : *line.GetBlocks().front();
            EXPECT_EQ(block.GetGlyph(), glyph);
        }
        EXPECT_EQ(glyph->GetLeft(), c.left) << c.text;
        EXPECT_EQ(glyph->GetTop(), c.top) << c.text;
        renderer.SetGlyph(nullptr);
        for (const auto& block : line.GetBlocks())
            EXPECT_EQ(block->GetGlyph(), nullptr);
        EXPECT_EQ(line.GetGlyph(), nullptr);
    }
}

TEST_F(TextLayoutTest, ClearStartsAFreshPageButNotOnAnEmptyOne)
{
    CTextRenderer& renderer = Make(2);
    CTextTweenInfo leave;
    leave.param = CTextTweenInfo::PARAM_ALPHA;
    renderer.Clear({leave});
    EXPECT_EQ(renderer.GetLines().size(), 1u);
    EXPECT_TRUE(renderer.GetLeavingLines().empty());

    // Seven 20-wide characters need 140 of the 100-wide area, so they fill two lines.
    Print("あいうえおかき");
    ASSERT_EQ(renderer.GetCurrentLine(), 1);
    renderer.Clear({leave});
    EXPECT_EQ(renderer.GetLeavingLines().size(), 2u);
    EXPECT_EQ(renderer.GetLines().size(), 1u);
    EXPECT_EQ(renderer.GetCharCount(), 0);
    EXPECT_EQ(renderer.GetCurrentLine(), 0);
    EXPECT_EQ(renderer.GetTextHeight(), 0);
    Print("a");
    renderer.Clear();
    EXPECT_TRUE(renderer.GetLeavingLines().empty());
}

TEST_F(TextLayoutTest, ProhibitionSetsFollowTheCharset)
{
    CTextRenderer& renderer = Make(0);
    EXPECT_TRUE(renderer.GetHeadProhibited().contains("\x81\x42"));  // 。
    EXPECT_TRUE(renderer.GetFootProhibited().contains("\x81\x75"));  // 「
    EXPECT_TRUE(renderer.GetHeadProhibited().contains("!"));
    // Only the head set is replaced; the foot set keeps its charset defaults, and SetCharset drops
    // the custom set again.
    renderer.SetProhibit({"x"}, {});
    EXPECT_EQ(renderer.GetHeadProhibited(), CTextRenderer::CStringSet {"x"});
    EXPECT_TRUE(renderer.GetFootProhibited().contains("("));
    // A charset change drops the custom sets.
    renderer.SetCharset(2);
    EXPECT_FALSE(renderer.GetHeadProhibited().contains("x"));
    EXPECT_TRUE(renderer.GetHeadProhibited().contains("。"));
    EXPECT_EQ(renderer.GetHeadProhibited().size(), 26u);
    renderer.SetCharset(1);
    EXPECT_EQ(renderer.GetHeadProhibited().size(), 10u);
    EXPECT_EQ(renderer.GetFootProhibited().size(), 3u);
}

TEST_F(TextLayoutTest, TextSizeAndAnchorOfTheWholeText)
{
    CTextRenderer& renderer = Make(0, [](CTextProperty& p) {
        p.left = 7;
        p.top = 9;
        p.align = TEXT_ALIGN_RIGHT;
    });
    Print("あいうえおかきく");
    // Five 20-wide characters fill the 100-wide area, so eight take two lines: width 100 and
    // height 2 × 30.
    EXPECT_EQ(renderer.GetTextWidth(), 100);
    EXPECT_EQ(renderer.GetTextHeight(), 60);
    renderer.Layout();
    // The whole text's anchor is its centre, 50 and 30. Each block's anchor is that point relative
    // to the block, so the right-aligned second line's first block, at x 40 and 30 down, gets 10
    // and 0. That line's top of 39 is top 9 plus one line of 30.
    EXPECT_EQ(renderer.GetProperty().entireanchorx, 100 - 50);
    EXPECT_EQ(renderer.GetProperty().entireanchory, 30);
    const auto& line = *renderer.GetLines()[1];
    EXPECT_EQ(line.GetLeft(), 7);
    EXPECT_EQ(line.GetTop(), 39);
    const auto& block = *line.GetBlocks()[0];
    EXPECT_EQ(block.GetX(), 40);
    EXPECT_EQ(block.GetAnchorX(), 50 - 40);
    EXPECT_EQ(block.GetAnchorY(), 30 - 30);
}

}  // namespace
}  // namespace navarel
