// Scenario tests of the text tags: what a page records, overflow, the click
// wait over appearing text, the click-wait glyph, font stacks, message layer
// changes and the backlog filing of "rp". The scenarios are UTF-8 and print
// ASCII text in the committed pre-rendered test font.

#include "LayerTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CTextTags.h"
#include "GRAPHICS/CGraphicContext.h"
#include "TEXT/CBackLog.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "TEXT/CRegistryTextTweenStarter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

// The message area: 64 by 48 pixels in 16-pixel text with room for ruby,
// two lines of a few half-width letters.
constexpr const char* SmallArea = "[font face=NavarelTest size=16 rubysize=8 width=64 height=48]";

// Engine tests of the text tags, run with the pre-rendered test font in the game folder. The
// helpers expose the text state a scenario leaves behind.
class TextTags : public LayerEngineTest {
protected:
    TextTags()
    {
        std::filesystem::copy_file(std::filesystem::path(NAVAREL_TEST_DATA) / "TEXT" / "NavarelTest_16.rft",
            m_folder.GetPath() / "NavarelTest_16.rft");
        Configure("ini.DebugLevel", 3);
    }

    // Text of the current message layer fades in over the given time.
    void AddFadeIn(int milliseconds)
    {
        // An alpha tween with diff -255 on the In list of layer "". The tests call this after
        // StartWith and before the first Frame, so it reaches the first page's text.
        CTextTweenInfo appear;
        appear.param = CTextTweenInfo::PARAM_ALPHA;
        appear.diff = -255;
        appear.msec = milliseconds;
        Text().GetTweens("", CTextTags::TweenList::In).push_back(appear);
    }

    // Returns Start's log, so tests can append the logs of the following frames.
    std::string StartWith(const std::string& script)
    {
        Write("main.iet", script);
        return Start();
    }
    CTextTags& Text() { return Engine().GetText(); }
    // The names of the blocks in the page record of a message layer.
    std::vector<std::string> RecordNames(const std::string& id)
    {
        // A layer without a record gives an empty list, which RecordNames("other") relies on.
        std::vector<std::string> names;
        const auto& records = Text().GetRecords().pageRecords;
        if (const auto found = records.find(id); found != records.end()) {
            for (const CScriptBlock& block : found->second)
                names.push_back(block.GetName());
        }
        return names;
    }
    std::int32_t Variable(const char* name) { return Engine().GetVariables().GetInt(name); }
};

TEST_F(TextTags, PageRecordHoldsTextAndTheRecordedTagsOnly)
{
    // Only font, layout, text, rt, ruby and link blocks are expected in the record. fontdefault,
    // the link switches, glyph, backlog, writebacklog and chgmsg are not, and the first "font" is
    // SmallArea's.
    StartWith(std::string(SmallArea) +
        "[fontdefault size=16][fontinit][font color=0xFF0000][/font][prohibit head=a][indent pair=()]"
        "AB[rt][ruby text=ab]C[/ruby][link label=end]D[/link][linkreset][linkenable][linkdisable]"
        "[glyph layer=none][backlog allow=1][writebacklog mode=1][chgmsg id=other][/chgmsg][@]\n*end\n");
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    const std::vector<std::string> expected = {"font", "fontinit", "font", "/font", "prohibit", "indent", "AB", "rt",
        "ruby", "C", "/ruby", "link", "D", "/link"};
    EXPECT_EQ(RecordNames(""), expected);
    EXPECT_TRUE(RecordNames("other").empty());
    // Text waits for the next display: the record keeps what was printed.
    const CLinkableTextRenderer* layer = Text().FindLayer("");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCharCount(), 6);
}

TEST_F(TextTags, OverflowContinuesOnANewPageAfterAClick)
{
    // In SmallArea this text does not fit the two lines, so it overflows part way.
    const std::string text = "AB CD EF GH IJ";
    StartWith(std::string(SmallArea) + text + "[@]Y[@]");
    const std::string log = Frame();
    EXPECT_NE(log.find("main.iet(1): メッセージレイヤーがあふれました。("), std::string::npos) << log;
    EXPECT_EQ(Variable("s.overflowed"), 1);
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    // The record holds what was shown; the rest waits after a click and a
    // new page.
    ASSERT_EQ(RecordNames("").size(), 2u);
    // Index 0 is SmallArea's "font"; index 1 is the part that fitted.
    const std::string shown = Text().GetRecords().pageRecords.at("")[1].GetName();
    ASSERT_EQ(Engine().GetCaret().m_pendingBlocks.size(), 2u);
    EXPECT_EQ(Engine().GetCaret().m_pendingBlocks[0].GetName(), "rp");
    const std::string rest = Engine().GetCaret().m_pendingBlocks[1].GetName();
    // The shown part and the queued rest, both non-empty, add up to the whole text, so the split
    // loses no letter.
    EXPECT_EQ(shown + rest, text);
    EXPECT_FALSE(shown.empty());
    EXPECT_FALSE(rest.empty());
    // The page glyph would show before the queued "rp".
    Frame({LeftButton});
    EXPECT_EQ(Text().GetBackLog().GetPageCount(), 1u);
    // The click files the old page in the backlog, and the new page's record starts with the rest.
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({rest}));
}

TEST_F(TextTags, TextWiderThanALineIsDroppedWithAWarning)
{
    // Thirteen letters with no space are wider than a line, so the block is dropped and the record
    // keeps only SmallArea's "font".
    StartWith(std::string(SmallArea) + "ABCDEFGHIJKLM[@]");
    const std::string log = Frame();
    EXPECT_NE(log.find("main.iet(1): このシナリオブロックは単体で一行に収まらないため無視されます。(ABCDEFGHIJKLM)"),
        std::string::npos)
        << log;
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"font"}));
}

TEST_F(TextTags, ClickWhileTextAppearsShowsItAllFirst)
{
    // The starter runs text tweens through the shared registry. The registry is never advanced
    // here, so the 1000 ms fade-in stays unfinished and the text is not shown.
    CRegistryTextTweenStarter starter(CTweenRegistry::GetInstance());
    SetTextTweenStarter(&starter);
    StartWith(std::string(SmallArea) + "[glyph layer=g][lyc id=g file=arrow][flip]ABC[@]D[@]");
    AddFadeIn(1000);
    Frame();
    Frame();
    ASSERT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_FALSE(Text().IsTextShown());
    EXPECT_EQ(Text().GetShownGlyphId(), "");
    // The first click only finishes the text, sets s.clickskip and brings up the glyph; the click
    // wait stays.
    Frame({LeftButton});
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
    EXPECT_TRUE(Text().IsTextShown());
    EXPECT_EQ(Variable("s.clickskip"), 1);
    EXPECT_EQ(Text().GetShownGlyphId(), "g");
    // The second click ends the wait and takes the glyph away.
    Frame({LeftButton});
    EXPECT_EQ(Text().GetShownGlyphId(), "");
    EXPECT_EQ(Engine().GetCaret().m_index, 8);
    // The registry is a singleton, so the starter and its tweens are cleared for the tests that
    // follow.
    SetTextTweenStarter(nullptr);
    CTweenRegistry::GetInstance().DeleteAllTweens();
}

TEST_F(TextTags, LineGlyphMidPageAndPageGlyphBeforeRp)
{
    struct CCase {
        const char* script;
        const char* shown;
    };
    // The cases expect the page glyph when the next block is "rp" and one is set, the line glyph
    // otherwise, and no glyph during the input-enabled timed wait.
    const CCase cases[] = {
        {"[glyph layer=line rplayer=page]A[@]B", "line"},
        {"[glyph layer=line rplayer=page]A[@][rp]", "page"},
        {"[glyph layer=line]A[@][rp]", "line"},
        {"[glyph layer=line rplayer=page]A[wait input=1 time=5000][rp]", ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.script);
        StartWith(std::string("[lyc id=line file=arrow][lyc id=page file=ring][flip]") + c.script);
        // The wait begins in the first frame; the glyph shows in the next.
        Frame();
        Frame();
        EXPECT_EQ(Text().GetShownGlyphId(), c.shown);
        // Only a case that expects a glyph checks that glyph's layer.
        if (*c.shown != '\0') {
            ASSERT_NE(Layer(c.shown), nullptr);
            EXPECT_TRUE(Layer(c.shown)->GetVisible());
        }
    }
}

TEST_F(TextTags, HomingGlyphFollowsTheTextAndGoesBackIntoTheTree)
{
    StartWith(std::string(SmallArea) + "[lyc id=g file=arrow][flip][glyph layer=g homing=1 left=2 top=3]AB[@]C[@]");
    Frame();
    Frame();
    ASSERT_EQ(Text().GetShownGlyphId(), "g");
    // While shown, the glyph is carried by the text, not by the tree.
    EXPECT_EQ(Layer("g"), nullptr);
    // After the click the glyph is back in the tree, hidden, at its own left 2 and top 3.
    Frame({LeftButton});
    ASSERT_NE(Layer("g"), nullptr);
    EXPECT_FALSE(Layer("g")->GetVisible());
    EXPECT_EQ(Layer("g")->GetLeft(), 2);
    EXPECT_EQ(Layer("g")->GetTop(), 3);
}

TEST_F(TextTags, JumpAndChgmsgRemoveTheGlyph)
{
    // Each block is run directly while the glyph shows, and either one must take the glyph away
    // and hide its layer.
    const CScriptBlock steps[] = {
        CScriptBlock(CScriptBlock::Type::Tag, 1, "jump", {{"label", "next"}}),
        CScriptBlock(CScriptBlock::Type::Tag, 1, "chgmsg", {{"id", "other"}}),
    };
    for (const CScriptBlock& step : steps) {
        SCOPED_TRACE(step.GetName());
        StartWith("[lyc id=g file=arrow][flip][glyph layer=g]A[@]\n*next\n[@]");
        Frame();
        Frame();
        ASSERT_EQ(Text().GetShownGlyphId(), "g");
        Engine().ExecuteBlock(step, Restoring::No);
        EXPECT_EQ(Text().GetShownGlyphId(), "");
        EXPECT_FALSE(Layer("g")->GetVisible());
    }
}

TEST_F(TextTags, WaitForTextAndForDisplay)
{
    CRegistryTextTweenStarter starter(CTweenRegistry::GetInstance());
    SetTextTweenStarter(&starter);
    // "wait scenario=1" holds C back until the appearing text is done, which shows as TimedWait.
    StartWith(std::string(SmallArea) + "AB[wait scenario=1]C[stop]");
    AddFadeIn(100);
    Frame();
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);
    // The tweens start at their first advance and end 100 ms later.
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    m_now += 200;
    // After 200 ms the 100 ms fade is over, so the wait ends and the scenario reaches [stop].
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Stopped);
    SetTextTweenStarter(nullptr);
    CTweenRegistry::GetInstance().DeleteAllTweens();
}

TEST_F(TextTags, WaitForDisplayWaitsForTheLeavingPage)
{
    CRegistryTextTweenStarter starter(CTweenRegistry::GetInstance());
    SetTextTweenStarter(&starter);
    // "wait scenario=2" waits for the page that "rp" removes to finish its Out tween.
    StartWith(std::string(SmallArea) + "AB[wait time=0][rp][wait scenario=2][stop]");
    CTextTweenInfo leave;
    leave.param = CTextTweenInfo::PARAM_ALPHA;
    leave.diff = -255;
    leave.msec = 100;
    leave.out = true;
    // A 100 ms fade-out on the Out list of layer "", marked as out.
    Text().GetTweens("", CTextTags::TweenList::Out).push_back(leave);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);
    // The leaving page's tween has not advanced yet.
    EXPECT_FALSE(Text().IsDisplayDone());
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    m_now += 200;
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Stopped);
    SetTextTweenStarter(nullptr);
    CTweenRegistry::GetInstance().DeleteAllTweens();
}

TEST_F(TextTags, SceoutPlaysTheHideTweensOfTheLayerAndItAndVoicesAreRecorded)
{
    CRegistryTextTweenStarter starter(CTweenRegistry::GetInstance());
    SetTextTweenStarter(&starter);
    // scetween adds the hide tween. The voice close, both sceout and the scein are all expected in
    // the record.
    StartWith(std::string(SmallArea) +
        "[scetween mode=add type=hide param=alpha diff=-255 msec=100]AB[/voice][wait "
        "time=0][sceout][scein][sceout][stop]");
    Frame();
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Stopped);
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"font", "AB", "/voice", "sceout", "scein", "sceout"}));
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    m_now += 200;
    CTweenRegistry::GetInstance().UpdateTweens(m_now);
    const CLinkableTextRenderer* layer = Text().FindLayer("");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->GetLines().empty());
    // Both characters of "AB" must be at alpha 0 after 200 ms of a 100 ms hide tween; the count
    // proves the loop saw them.
    int characters = 0;
    for (const auto& block : layer->GetLines().front()->GetBlocks()) {
        for (const auto& character : block->GetBaseChars()) {
            EXPECT_EQ(character->GetAlpha(), 0) << "the hide tween faded the character out";
            ++characters;
        }
    }
    EXPECT_EQ(characters, 2);
    SetTextTweenStarter(nullptr);
    CTweenRegistry::GetInstance().DeleteAllTweens();
}

TEST_F(TextTags, FontStackPushesReplacesAndNeverPopsTheBottom)
{
    // 20 is pushed, 30 with stack=0 replaces it, and 40 is pushed and popped, leaving 2 entries
    // with 30 on top. After the click, one /font pops to the bottom and the next has no pair.
    StartWith("[font size=20][font size=30 stack=0][font size=40][/font][@][/font][/font][@]");
    Frame();
    const auto* stack = Text().FindFontStack("");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->size(), 2u);
    EXPECT_EQ(stack->back().size, 30);
    EXPECT_EQ(Text().GetCurrentLayer()->GetProperty().size, 30);
    const std::string log = Frame({LeftButton});
    EXPECT_EQ(Text().FindFontStack("")->size(), 1u);
    // Only the bottom entry is left, with size 24 in these tests.
    EXPECT_EQ(Text().GetCurrentLayer()->GetProperty().size, 24);
    EXPECT_NE(log.find("main.iet(1): [/font] 対になるfontタグが見つかりません。"), std::string::npos) << log;
    // The unpaired /font is not recorded: five entries for six font tags.
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"font", "font", "font", "/font", "/font"}));
}

TEST_F(TextTags, ChgmsgStacksLayersAndMovesThemIntoTheTree)
{
    // b replaces a (stack=0), so the first /chgmsg returns to "" rather than to a, and the second
    // has no pair. The last chgmsg makes a current again with layered=0.
    const std::string log = StartWith("[fontdefault size=12][chgmsg id=a layered=1][chgmsg id=b stack=0]"
                                      "[/chgmsg][/chgmsg][chgmsg id=a layered=0][@]") +
        Frame();
    EXPECT_NE(log.find("main.iet(1): [chgmsg] メッセージレイヤーが a に変更されました。"), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(1): [/chgmsg] メッセージレイヤーが  に変更されました。"), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(1): [/chgmsg] 対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは  です。"),
        std::string::npos)
        << log;
    EXPECT_EQ(Text().GetCurrentId(), "a");
    EXPECT_EQ(Engine().GetVariables().GetString("s.current_message_layer"), "a");
    // layered=0 took a out of the layered set.
    EXPECT_FALSE(Graphics().IsMessageLayerLayered("a"));
    EXPECT_EQ(Text().FindLayer("a")->GetProperty().size, 12);
    EXPECT_EQ(Text().FindLayer("b")->GetProperty().size, 12);
    // The layer of "" was there from the boot and keeps its font.
    EXPECT_EQ(Text().FindLayer("")->GetProperty().size, 24);
    EXPECT_EQ(Text().GetRecords().pageFonts.at("a").back().size, 12);
}

TEST_F(TextTags, ChgmsgWithoutIdDrawsANumericId)
{
    // With no id, the layer gets a numeric id of at most 65535, and that layer exists.
    StartWith("[chgmsg][@]");
    Frame();
    const std::string& id = Text().GetCurrentId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_LE(std::stoi(id), 65535);
    EXPECT_NE(Text().FindLayer(id), nullptr);
}

TEST_F(TextTags, BacklogMessageLayerIsMadeWithoutChangingTheCurrentOne)
{
    StartWith("[chgmsg id=a][backlog messagelayer=log allow=0][@]");
    Frame();
    // messagelayer=log makes the layer while the current one stays a; allow=0 forbids the backlog.
    EXPECT_EQ(Text().GetBacklogLayerId(), "log");
    EXPECT_NE(Text().FindLayer("log"), nullptr);
    EXPECT_EQ(Text().GetCurrentLayer(), Text().FindLayer("a"));
    EXPECT_FALSE(Text().IsBacklogAllowed());
}

TEST_F(TextTags, LayeredMessageLayerIsANodeOfTheTree)
{
    StartWith("[chgmsg id=text.msg layered=1][@]");
    Frame();
    EXPECT_TRUE(Graphics().IsMessageLayerLayered("text.msg"));
    ASSERT_NE(Layer("text.msg"), nullptr);
    // A layered message layer appears in the tree under its id as an object node.
    EXPECT_EQ(Layer("text.msg")->GetKind(), CProgressiveDisplayObjectSet::KIND_OBJECT);
}

TEST_F(TextTags, LayoutBlocksShareOnePendingSlot)
{
    // prohibit and indent are both layout blocks, but the page keeps only the last one, indent,
    // and nothing is pending after rp. The first backlog page holds three blocks, and the new
    // page's record only "B".
    StartWith("[prohibit head=a][indent pair=()]A[rp]B[@]");
    Frame();
    const CTextRecords& records = Text().GetRecords();
    EXPECT_EQ(records.pageLayoutBlocks.at("").GetName(), "indent");
    EXPECT_FALSE(records.pendingLayoutBlocks.contains(""));
    EXPECT_EQ(Text().GetBackLog().GetPage(0).size(), 3u);
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"B"}));
}

TEST_F(TextTags, RubyMessages)
{
    const std::string log = StartWith("[ruby text=a][ruby text=b]X[/ruby][/ruby][@]") + Frame();
    // The second ruby is refused inside the first and the second /ruby has no pair. Both ruby tags
    // are still recorded, but the unpaired /ruby is not.
    EXPECT_NE(log.find("main.iet(1): [ruby] rubyタグは二重にできません。"), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(1): [/ruby] 対になるrubyタグが見つかりません。"), std::string::npos) << log;
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"ruby", "ruby", "X", "/ruby"}));
}

TEST_F(TextTags, RubyThatOverflowsIsPlacedAgainOnTheNextPage)
{
    const std::string log = StartWith(std::string(SmallArea) + "AB CD EF GH [ruby text=xy]IJ[/ruby][@]") + Frame();
    // IJ, the ruby's base, is what overflows.
    EXPECT_NE(log.find("main.iet(1): メッセージレイヤーがあふれました。(IJ)"), std::string::npos) << log;
    EXPECT_EQ(Variable("s.overflowed"), 1);
    // Capture stays on until the queued "/ruby" places the ruby on the new
    // page, which records it.
    EXPECT_TRUE(Text().IsCapturing());
    EXPECT_EQ(RecordNames("").back(), "IJ");
    Frame({LeftButton});
    EXPECT_FALSE(Text().IsCapturing());
    // After the click, the new page's record starts with "/ruby".
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"/ruby"}));
    EXPECT_EQ(Text().GetCurrentLayer()->GetCharCount(), 4);
}

TEST_F(TextTags, RubyWiderThanALineIsDropped)
{
    // A ruby base too wide for a line is dropped like plain text and capture ends. ruby and the
    // base stay in the record.
    const std::string log = StartWith(std::string(SmallArea) + "[ruby text=x]ABCDEFGHIJKLM[/ruby][@]") + Frame();
    EXPECT_NE(log.find("main.iet(1): このシナリオブロックは単体で一行に収まらないため無視されます。(ABCDEFGHIJKLM)"),
        std::string::npos)
        << log;
    EXPECT_FALSE(Text().IsCapturing());
    EXPECT_EQ(RecordNames(""), std::vector<std::string>({"font", "ruby", "ABCDEFGHIJKLM"}));
}

TEST_F(TextTags, RpFilesPagesAsWriteBacklogSays)
{
    // Three of the rp blocks file a page. The second filed page begins with C, and the third
    // carries s.backlog.annotation as its annotation parameter. The backlog tag sets the icon
    // layer and two hidden ids.
    StartWith("[backlog layer=icon hide=a,b clear=1]A[rp][writebacklog]B[rp]C[rp backlog=1][rp][writebacklog mode=1]"
              "[var name=s.backlog.annotation data=note]D[rp][@]");
    Frame();
    const CBackLog& backLog = Text().GetBackLog();
    ASSERT_EQ(backLog.GetPageCount(), 3u);
    EXPECT_EQ(backLog.GetPage(1)[0].GetName(), "C");
    EXPECT_EQ(*backLog.GetPage(2)[0].FindParam("annotation"), "note");
    EXPECT_TRUE(Text().IsBacklogAllowed());
    EXPECT_EQ(Text().FindBacklogLayer("")->layerId, "icon");
    EXPECT_EQ(Text().GetBacklogHideSet().size(), 2u);
}

TEST_F(TextTags, LinkJumpsWhenClicked)
{
    StartWith(std::string(SmallArea) + "[link label=chosen]AB[/link][stop]\n*chosen\n[var name=f.chosen data=1][stop]");
    Frame();
    const CLinkableTextRenderer* layer = Text().GetCurrentLayer();
    ASSERT_EQ(layer->GetLinks().size(), 1u);
    // The first character of the only link.
    const auto* c = layer->GetLinks()[0]->GetChars()[0];
    // The link's characters take the click as the layer factory's input
    // would deliver it.
    const_cast<CLinkableTextRenderer::CLinkableOneChar*>(c)->OnClick();
    // The next frame runs the jump, so the block after *chosen sets f.chosen.
    Frame();
    EXPECT_EQ(Variable("f.chosen"), 1);
}

// The glyph settings and icon records are saved with their own keys: a
// record written and read again is the same, and holds exactly those keys.
TEST(TextRecords, GlyphAndIconInfoKeepTheirKeys)
{
    CGlyphInfo glyph;
    glyph.homing = true;
    glyph.hasLineGlyph = true;
    glyph.lineGlyphId = "line";
    glyph.pageGlyphId = "page";
    glyph.linePosition = CPoint(3, -4);
    glyph.pagePosition = CPoint(5, 6);
    CSerializer writer;
    glyph.Serialize(writer);
    std::vector<std::uint8_t> bytes = writer.GetBytes();
    CSerializer reader;
    // Attach is expected to return false for these bytes; the glyph record then holds keys 1 to 9
    // and not 10.
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    for (std::uint32_t key = 1; key <= 9; ++key)
        EXPECT_TRUE(reader.HasKey(key)) << key;
    EXPECT_FALSE(reader.HasKey(10));
    CGlyphInfo read;
    read.Deserialize(reader);
    // hasPageGlyph was left false and must read back false, while pageGlyphId still round-trips.
    EXPECT_TRUE(read.homing && read.hasLineGlyph && !read.hasPageGlyph);
    EXPECT_EQ(read.lineGlyphId, "line");
    EXPECT_EQ(read.pageGlyphId, "page");
    EXPECT_EQ(read.linePosition, CPoint(3, -4));
    EXPECT_EQ(read.pagePosition, CPoint(5, 6));

    CIconInfo icon;
    icon.show = true;
    icon.layerId = "icon";
    CSerializer iconWriter;
    icon.Serialize(iconWriter);
    bytes = iconWriter.GetBytes();
    CSerializer iconReader;
    ASSERT_FALSE(iconReader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    // An icon record holds keys 1 and 2 only.
    EXPECT_TRUE(iconReader.HasKey(1) && iconReader.HasKey(2) && !iconReader.HasKey(3));
    CIconInfo readIcon;
    readIcon.Deserialize(iconReader);
    EXPECT_TRUE(readIcon.show);
    EXPECT_EQ(readIcon.layerId, "icon");
}

}  // namespace
}  // namespace navarel::test
