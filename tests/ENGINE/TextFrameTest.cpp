// Golden-frame tests of message layers: small Shift_JIS games of 160 by 120
// pixels run headless through the built program with scripted input, and
// their screenshots are compared exactly with the PNGs text-*.png in
// tests/data/ENGINE/layers/goldens. Text is drawn with the committed
// pre-rendered fonts tests/data/TEXT/NavarelText_16.rft (the characters of
// these scenes) and NavarelText_8.rft (their ruby), so the frames do not
// depend on the fonts of the machine. They were made from Noto Sans CJK JP:
//   navarel-font make NotoSansCJK-Regular.ttc --size=16 --charset=sjis --only=CHARACTERS -o NavarelText_16.rft
//
// To write the goldens from the current build instead of comparing, run the
// tests with NAVAREL_UPDATE_GOLDENS=1 in the environment, for example
//   NAVAREL_UPDATE_GOLDENS=1 build/tests/tests_ENGINE --gtest_filter='TextFrames*'
// then look at every golden that changed, and say in the commit message why
// it had to.

#include "LayerTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

// The message area of the games and the fonts the text is drawn in.
constexpr const char* MessageFont =
    "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=4 top=4 width=152 height=112]\n";

class TextFrames : public ShiftJisProgramTest {
protected:
    TextFrames()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        for (const char* name : {"bg.png", "ring.png"})
            std::filesystem::copy_file(LayerTestData() / name, m_folder.GetPath() / name);
        for (const char* name : {"line.png", "page.png", "window.png"})
            std::filesystem::copy_file(data / "ENGINE" / "text" / name, m_folder.GetPath() / name);
        for (const char* name : {"NavarelText_16.rft", "NavarelText_8.rft"})
            std::filesystem::copy_file(data / "TEXT" / name, m_folder.GetPath() / name);
        m_folder.WriteFile(
            "system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    }
};

TEST_F(TextFrames, RubyWithAHomingLineGlyphThenThePageGlyph)
{
    Run(std::string("[lyc id=0 file=bg][lyc id=g file=line][lyc id=p file=page][flip]\n") + MessageFont +
            "[glyph layer=g left=2 top=11 rplayer=p rpleft=2 rptop=11 homing=1]\n"
            "春の[ruby text=かぜ]風[/ruby]が[ruby text=ふ]吹[/ruby]く。[@]\n"
            "[rt]今日は[ruby text=い]良[/ruby]い日だ。[@]\n"
            "[rp]\n",
        "10 press 13\n", 20, {5, 15});
    ExpectGoldenFrame(Shot(5), "text-ruby-line-glyph");
    ExpectGoldenFrame(Shot(15), "text-page-glyph");
}

TEST_F(TextFrames, OverflowContinuesOnANewPageAfterAClick)
{
    const std::string log = Run(std::string("[lyc id=0 file=bg][lyc id=p file=page][flip]\n") +
            "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=4 top=4 width=152 height=48]\n"
            "[glyph rplayer=p homing=1 rpleft=2 rptop=11]\n"
            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。[@]\n",
        "10 press 13\n", 20, {5, 15});
    EXPECT_NE(log.find("main.iet(4): メッセージレイヤーがあふれました。"), std::string::npos) << log;
    ExpectGoldenFrame(Shot(5), "text-overflow-first-page");
    ExpectGoldenFrame(Shot(15), "text-overflow-next-page");
}

TEST_F(TextFrames, FontStackWithShadowAndOutline)
{
    // The second line replaces the top of the stack (stack=0), so its
    // closing "/font" returns to the replacement, not to the frame's font.
    Run(std::string("[lyc id=0 file=bg][flip]\n") + MessageFont +
            "普通[font style=shadow color=0xFFFF00 shadowcolor=0x000000]影[font style=outline color=0xFFFFFF "
            "outlinecolor=0xC00000]縁取り[/font]影[/font]普通[rt]\n"
            "[font style=outline_shadow color=0x00FF00 shadowcolor=0x000000 outlinecolor=0x0000FF stack=0]普通の"
            "[font style=shadow color=0xFFFF00]字[/font]の字[@]\n",
        "", 10, {5});
    ExpectGoldenFrame(Shot(5), "text-font-stack");
}

TEST_F(TextFrames, LayeredMessageLayerIsOrderedAmongImageLayers)
{
    Run(std::string("[lyc id=0 file=bg][lyc id=1 file=window][lyprop id=1 left=4 top=70]\n") +
            "[lyc id=3 file=ring][lyprop id=3 left=60 top=66]\n"
            "[chgmsg id=2 layered=1]\n"
            "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=8 top=74 width=144 height=36]\n"
            "重なり順の試験です[flip][@]\n",
        "", 10, {5});
    ExpectGoldenFrame(Shot(5), "text-layered-message-layer");
}

TEST_F(TextFrames, LinkJumpsWhenClicked)
{
    // The first link covers x 4 to 36 of the second line, whose base row is
    // y 36 to 52.
    const std::string log = Run(std::string("[lyc id=0 file=bg][flip]\n") + MessageFont +
            "どちらへ行く？[rt][link label=left]左へ[/link]　[link label=right]右へ[/link][stop]\n"
            "*left\n[rp]左へ進んだ。[@][exit]\n"
            "*right\n[rp]右へ進んだ。[@][exit]\n",
        "8 move 20 44\n10 press 1\n", 20, {5, 15});
    ExpectGoldenFrame(Shot(5), "text-link-choice");
    ExpectGoldenFrame(Shot(15), "text-link-jumped");
}

}  // namespace
}  // namespace navarel::test
