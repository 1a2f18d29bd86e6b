/*
 * Tests CBackLog, which files the script blocks of each finished page together with the font stack
 * the page began under, and shows a chosen page on a CLinkableTextRenderer. The fixture builds
 * that renderer on one fixed test font at size 10. ShownSizes lays the renderer out and reads the
 * block widths on its first line. AddPage's third argument decides whether font tags, and the
 * fonts they reach, are kept. RenderPage replays a page on a font stack, and Show, Scroll and
 * Close move through the pages.
 */
#include "TextTestSupport.h"

#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CLinkableTextRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

CScriptBlock Text(std::string text)
{
    return CScriptBlock(CScriptBlock::Type::Text, 1, std::move(text));
}

CScriptBlock Tag(std::string name, CScriptBlock::CParams params = {})
{
    return CScriptBlock(CScriptBlock::Type::Tag, 1, std::move(name), std::move(params));
}

CFontProperty FontOfSize(std::uint8_t size)
{
    CFontProperty font;
    // Both faces name the fixed test font, the only font the renderer holds.
    font.face = font.rubyface = "Fixed";
    font.size = size;
    return font;
}

std::vector<std::string> Names(const CBackLog::CPage& page)
{
    std::vector<std::string> names;
    for (const CScriptBlock& block : page)
        names.push_back(block.GetName());
    return names;
}

class BackLogTest : public ::testing::Test {
protected:
    BackLogTest()
    {
        auto fonts = std::make_shared<CFontRenderer>(
            std::vector<std::shared_ptr<CFont>> {std::make_shared<test::CFixedFont>("Fixed")}, &m_surfaces);
        m_display = std::make_shared<CLinkableTextRenderer>(fonts, &m_layers, &m_surfaces);
        m_display->SetCharset(2);
        m_display->SetProperty(FontOfSize(10));
    }

    // The sizes of the characters on the first line of the display.
    std::vector<int> ShownSizes()
    {
        m_display->Layout();
        std::vector<int> sizes;
        for (const auto& block : m_display->GetLines()[0]->GetBlocks())
            sizes.push_back(block->GetBlockWidth());
        return sizes;
    }

    CSurfaceFactory m_surfaces;
    CLayerFactory m_layers {nullptr, nullptr};
    std::shared_ptr<CLinkableTextRenderer> m_display;
    CBackLog m_backLog;
};

TEST_F(BackLogTest, PagesWithoutTextAreNotFiledAndAtMost101Kept)
{
    // A page made only of tags has no text and is not filed.
    m_backLog.AddPage({}, {Tag("rt"), Tag("font")}, true, "");
    EXPECT_EQ(m_backLog.GetPageCount(), 0u);
    for (int page = 0; page < 105; ++page)
        m_backLog.AddPage({FontOfSize(10)}, {Text(std::to_string(page))}, true, "");
    // Of 105 pages the newest 101 remain, so pages 0 to 3 are gone and the oldest kept page reads
    // 4.
    ASSERT_EQ(m_backLog.GetPageCount(), 101u);
    EXPECT_EQ(m_backLog.GetPage(0)[0].GetName(), "4");
    EXPECT_EQ(m_backLog.GetPageFonts(0).size(), 1u);
}

TEST_F(BackLogTest, IncludeFontKeepsTheFontsUnmatchedClosingsReachBackTo)
{
    struct CCase {
        std::vector<CScriptBlock> blocks;
        std::size_t fontsKept;
    };
    // The top of the stack, at its back, is size 16. In each case the kept fonts are the top one
    // plus one for each closing that has no opening on the page, capped at the four on the stack;
    // the last case has four such closings and keeps 4.
    const CBackLog::CFontStack fonts = {FontOfSize(10), FontOfSize(12), FontOfSize(14), FontOfSize(16)};
    const CCase cases[] = {
        {{Text("a")}, 1},
        {{Tag("font"), Text("a"), Tag("/font")}, 1},
        {{Text("a"), Tag("/font"), Tag("/font")}, 3},
        {{Tag("font"), Tag("/font"), Tag("/font"), Text("a"), Tag("/font"), Tag("/font"), Tag("/font")}, 4},
    };
    for (const CCase& c : cases) {
        CBackLog backLog;
        backLog.AddPage(fonts, c.blocks, true, "");
        ASSERT_EQ(backLog.GetPageFonts(0).size(), c.fontsKept);
        EXPECT_EQ(backLog.GetPageFonts(0).back().size, 16);
        // The font blocks themselves stay in the page when fonts are included.
        EXPECT_EQ(backLog.GetPage(0).size(), c.blocks.size());
    }
}

TEST_F(BackLogTest, WithoutIncludeFontFontBlocksGoAndAnnotationsAreAdded)
{
    // Without include-font, the font tags, fontinit among them, are dropped and no fonts are
    // stored. The annotation goes on the first block only.
    m_backLog.AddPage(
        {FontOfSize(10)}, {Tag("fontinit"), Tag("font"), Text("a"), Tag("/font"), Tag("rt"), Text("b")}, false, "note");
    EXPECT_EQ(Names(m_backLog.GetPage(0)), std::vector<std::string>({"a", "rt", "b"}));
    EXPECT_TRUE(m_backLog.GetPageFonts(0).empty());
    EXPECT_EQ(*m_backLog.GetPage(0)[0].FindParam("annotation"), "note");
    EXPECT_EQ(m_backLog.GetPage(0)[1].FindParam("annotation"), nullptr);
}

TEST_F(BackLogTest, RenderPageClosesFontsOpenedOnEarlierPages)
{
    m_backLog.AddPage({FontOfSize(10), FontOfSize(20), FontOfSize(30)},
        {Text("a"), Tag("/font"), Text("b"), Tag("/font"), Text("c"), Tag("/font"), Text("d")}, true, "");
    // The page replays on its own stored stack of sizes 10, 20 and 30.
    m_backLog.RenderPage(m_backLog.GetPageFonts(0), m_backLog.GetPage(0), *m_display);
    // Half-width letters are half the size wide; the bottom font stays.
    EXPECT_EQ(ShownSizes(), std::vector<int>({15, 10, 5, 5}));
}

TEST_F(BackLogTest, RenderPageCapturesRubyAndFontBlocks)
{
    const CBackLog::CPage page = {Tag("font", {{"size", "20"}}), Tag("ruby", {{"text", "xy"}}), Text("a"), Text("b"),
        Tag("/ruby"), Tag("/font"), Tag("fontinit"), Tag("rt"), Text("c")};
    m_backLog.RenderPage({FontOfSize(10)}, page, *m_display);
    EXPECT_EQ(ShownSizes(), std::vector<int>({20}));
    ASSERT_EQ(m_display->GetLines()[0]->GetBlocks()[0]->GetRubyChars().size(), 2u);
    EXPECT_EQ(m_display->GetCurrentLine(), 1);
    EXPECT_EQ(m_display->GetProperty().size, 10);
}

TEST_F(BackLogTest, ShowScrollAndClose)
{
    // Show answers true on failure, both when there are no pages and when there is no display.
    EXPECT_TRUE(m_backLog.Show(m_display.get()));
    for (const char* text : {"a", "bb", "ccc"})
        m_backLog.AddPage({FontOfSize(10)}, {Text(text)}, true, "");
    EXPECT_TRUE(m_backLog.Show(nullptr));
    ASSERT_FALSE(m_backLog.Show(m_display.get()));
    EXPECT_EQ(m_backLog.GetPageIndex(), 2);
    // The newest page, ccc, shows 3 characters. Two steps back reach a, which shows 1.
    EXPECT_EQ(m_display->GetCharCount(), 3);
    EXPECT_FALSE(m_backLog.Scroll(true, false));
    EXPECT_FALSE(m_backLog.Scroll(true, false));
    EXPECT_EQ(m_backLog.GetPageIndex(), 0);
    EXPECT_EQ(m_display->GetCharCount(), 1);
    // At the oldest page stepping back does nothing.
    EXPECT_FALSE(m_backLog.Scroll(true, false));
    EXPECT_EQ(m_backLog.GetPageIndex(), 0);
    EXPECT_FALSE(m_backLog.Scroll(false, true));
    EXPECT_FALSE(m_backLog.Scroll(false, true));
    // Scrolling forward returns to the newest page, index 2.
    EXPECT_EQ(m_backLog.GetPageIndex(), 2);
    // Forward from the newest page closes.
    EXPECT_TRUE(m_backLog.Scroll(false, true));
    // Close empties the display, and Scroll while closed answers true.
    m_backLog.Close();
    EXPECT_FALSE(m_backLog.IsShown());
    EXPECT_EQ(m_display->GetCharCount(), 0);
    EXPECT_TRUE(m_backLog.Scroll(true, false));
    // Opening again shows the newest page.
    ASSERT_FALSE(m_backLog.Show(m_display.get()));
    EXPECT_EQ(m_backLog.GetPageIndex(), 2);
}

TEST_F(BackLogTest, ClearKeepsTheTweenListsAndTheRecordRoundTrips)
{
    m_backLog.AddPage({FontOfSize(10)}, {Text("a"), Tag("rt")}, true, "");
    CTextTweenInfo tween;
    tween.msec = 300;
    // The tween list is filled directly through GetTweens so it can be checked after the round
    // trip and after Clear.
    m_backLog.GetTweens(CBackLog::TweenList::UpOut).push_back(tween);

    CSerializer writer;
    m_backLog.Serialize(writer);
    std::vector<std::uint8_t> bytes = writer.GetBytes();
    CSerializer reader;
    // Attach answers false on success.
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    CBackLog read;
    read.Deserialize(reader);
    ASSERT_EQ(read.GetPageCount(), 1u);
    // Blocks, fonts and tweens read back as written.
    EXPECT_EQ(read.GetPage(0), m_backLog.GetPage(0));
    EXPECT_EQ(read.GetPageFonts(0).back().size, 10);
    ASSERT_EQ(read.GetTweens(CBackLog::TweenList::UpOut).size(), 1u);
    EXPECT_EQ(read.GetTweens(CBackLog::TweenList::UpOut)[0].msec, 300);

    // Clear drops the pages but keeps the tween lists.
    m_backLog.Clear();
    EXPECT_EQ(m_backLog.GetPageCount(), 0u);
    EXPECT_EQ(m_backLog.GetTweens(CBackLog::TweenList::UpOut).size(), 1u);
}

}  // namespace
}  // namespace navarel
