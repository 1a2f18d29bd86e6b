// Golden-frame tests of the player's input widgets: small Shift_JIS games of
// 160 by 120 pixels run headless through the built program with scripted
// typing, input-method compositions and mouse drags, and their screenshots
// are compared exactly with the PNGs widget-*.png in
// tests/data/ENGINE/layers/goldens. The text field, the boxes and the
// message layer draw with committed pre-rendered fonts made from Noto Sans
// CJK JP for the characters of these scenes, so the frames do not depend on
// the fonts of the machine:
//   navarel-font make NotoSansCJK-Regular.ttc --size=16 --charset=sjis --only=CHARACTERS -o Widget_16.rft
//   navarel-font make NotoSansCJK-Regular.ttc --size=20 --charset=sjis --only=CHARACTERS -o Widget_20.rft
// with CHARACTERS "TaroAbWho?NameNoteDoneOKCancel_名あいかん漢字 " (the space
// included). The games find them under the faces the widgets ask for.
//
// To write the goldens from the current build instead of comparing, run the
// tests with NAVAREL_UPDATE_GOLDENS=1 in the environment (see
// tests/ENGINE/TextFrameTest.cpp), then look at every golden that changed.

#include "LayerTestSupport.h"

#include "FILE/CFile.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "support/RunCommand.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

class WidgetFrames : public ShiftJisProgramTest {
protected:
    WidgetFrames()
    {
        const std::filesystem::path data = std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE";
        std::filesystem::copy_file(LayerTestData() / "bg.png", m_folder.GetPath() / "bg.png");
        std::filesystem::copy_file(LayerTestData() / "arrow.png", m_folder.GetPath() / "arrow.png");
        for (const char* name : {"track_h.png", "knob_h.png", "track_v.png", "knob_v.png"})
            std::filesystem::copy_file(data / "widgets" / name, m_folder.GetPath() / name);
        // The faces the widgets ask for: the text field's in the game's
        // charset, the boxes' and the message layer's.
        const std::filesystem::path fonts = data / "widgets";
        std::filesystem::copy_file(fonts / "Widget_16.rft",
            m_folder.GetPath() / (ConvertFromUtf8(Charset::ShiftJis, "ＭＳ ゴシック") + "_16.rft"));
        std::filesystem::copy_file(fonts / "Widget_16.rft", m_folder.GetPath() / "NavarelWidget_16.rft");
        std::filesystem::copy_file(fonts / "Widget_20.rft", m_folder.GetPath() / "Tahoma_20.rft");
        m_folder.WriteFile(
            "system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    }
};

TEST_F(WidgetFrames, NameTypedIntoTheTextFieldWithBackspaceAndAnEarlyEnter)
{
    const std::string log = Run("[lyc id=0 file=bg][flip]\n"
                                "[ime type=field left=20 top=50 width=120 height=16 default=名 varname=f.name]\n"
                                "[debugprint data=$f.name]\n"
                                "[stop]\n",
        "3 text Taro\n"
        "4 text あい\n"
        "5 press 8\n"
        "# within the first second: swallowed\n"
        "6 press 13\n"
        "70 press 13\n",
        80, {10, 75});
    ExpectGoldenFrame(Shot(10), "widget-text-field");
    // The field is gone once the input ended.
    ExpectGoldenFrame(Shot(75), "widget-background");
    EXPECT_EQ(log, "main.iet(3): debugprint 名Taroあ\n");
}

TEST_F(WidgetFrames, AltF4StillClosesTheGameWhileTheTextFieldHasTheKeyboard)
{
    m_folder.WriteFile("main.iet", "[ime type=field left=20 top=50 width=120 height=16 varname=f.name]\n[stop]\n");
    m_folder.WriteFile("input.txt", "70 down 18\n71 press 115\n72 up 18\n");
    const CommandResult result =
        RunCommand(std::string(NAVAREL_PROGRAM) + " --headless --game=" + ShellQuoted(m_folder.GetPath().string()) +
            " --frames=200 --input=" + ShellQuoted((m_folder.GetPath() / "input.txt").string()) +
            " --screenshot=150:" + ShellQuoted(Shot(150).string()));
    // The run ended long before the frame of the screenshot.
    EXPECT_NE(result.errors.find("the run ended after frame 7"), std::string::npos) << result.errors;
}

TEST_F(WidgetFrames, ImeCompositionIsUnderlinedInTheMessageLayerThenCommitted)
{
    const std::string log = Run("[lyc id=0 file=bg][flip]\n"
                                "[font face=NavarelWidget size=16 left=4 top=4 width=152 height=112]\n"
                                "[ime default=名 varname=f.name]\n"
                                "[debugprint data=$f.name]\n"
                                "[stop]\n",
        "3 text Ab\n"
        "4 edit かん 2 0\n"
        "8 text 漢\n"
        "8 edit  0 0\n"
        "10 press 8\n"
        "12 text 字\n"
        "20 press 13\n",
        25, {6, 15});
    ExpectGoldenFrame(Shot(6), "widget-ime-composing");
    ExpectGoldenFrame(Shot(15), "widget-ime-committed");
    EXPECT_EQ(log, "main.iet(4): debugprint 名Ab字\n");
}

TEST_F(WidgetFrames, SlidersDraggedWithTheMouseWriteTheirVariablesUntilUidel)
{
    const std::string log = Run("[lyc id=0 file=bg][flip]\n"
                                "[var name=f.h data=50][var name=f.v data=15]\n"
                                "[slider id=h x=20 y=20 width=1 background_path=track_h controller_path=knob_h "
                                "var_min=0 var_max=100 var_name=f.h]\n"
                                "[slider id=v x=140 y=20 height=1 background_path=track_v controller_path=knob_v "
                                "var_min=10 var_max=20 var_name=f.v]\n"
                                "[wait time=1000]\n"
                                "[debugprint data=$f.h][debugprint data=$f.v]\n"
                                "[uidel id=h]\n"
                                "[stop]\n",
        "# the horizontal knob spans 65 to 74; it is grabbed 5 pixels to the right\n"
        "5 move 72 25\n"
        "6 down 1\n"
        "# the button counts only inside the window: the right edge is at 159\n"
        "8 move 159 25\n"
        "10 move 0 25\n"
        "11 move 60 25\n"
        "12 up 1\n"
        "# the vertical knob spans 55 to 64, grabbed 5 pixels lower\n"
        "20 move 148 62\n"
        "21 down 1\n"
        "23 move 148 119\n"
        "25 up 1\n",
        75, {3, 30, 70});
    ExpectGoldenFrame(Shot(3), "widget-sliders");
    ExpectGoldenFrame(Shot(30), "widget-sliders-dragged");
    ExpectGoldenFrame(Shot(70), "widget-slider-removed");
    EXPECT_EQ(log, "main.iet(6): debugprint 38\nmain.iet(6): debugprint 20\n");
}

TEST_F(WidgetFrames, BoxesClosedByEnterEscapeAndAClickOnCancelWhileTheGameRuns)
{
    // A wider game, so that the box of 240 by 80 pixels fits.
    m_folder.WriteFile("system.ini", "[WINDOWS]\nWIDTH=320\nHEIGHT=160\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    const std::string log = Run("[lyc id=0 file=bg][lyprop id=0 xscale=200 yscale=200]\n"
                                "[lyc id=1 file=arrow][lyprop id=1 top=125][flip]\n"
                                "[lytween id=1 param=left from=0 to=160 msec=2000]\n"
                                "[dialog title=Name message=Who? varname=f.ok textfield=f.text]\n"
                                "[debugprint data=$f.ok][debugprint data=$f.text]\n"
                                "[dialog title=Note message=Done]\n"
                                "[debugprint data=end]\n"
                                "[dialog message=Again varname=f.again]\n"
                                "[debugprint data=$f.again]\n"
                                "[stop]\n",
        "5 text Taro\n"
        "40 press 13\n"
        "55 press 27\n"
        "# a click on Cancel\n"
        "65 move 200 95\n"
        "66 press 1\n",
        75, {10, 20, 50});
    ExpectGoldenFrame(Shot(10), "widget-input-box");
    ExpectGoldenFrame(Shot(50), "widget-message-box");
    EXPECT_EQ(log,
        "main.iet(5): debugprint 1\nmain.iet(5): debugprint Taro\nmain.iet(7): debugprint end\n"
        "main.iet(9): debugprint 0\n");

    // The arrow moved on below the box meanwhile.
    CSurface first;
    CSurface later;
    CFile firstFile;
    CFile laterFile;
    ASSERT_FALSE(firstFile.Open(Shot(10).string()) || CPng().Load(&first, firstFile));
    ASSERT_FALSE(laterFile.Open(Shot(20).string()) || CPng().Load(&later, laterFile));
    first.Lock();
    later.Lock();
    bool moved = false;
    for (int y = 120; y < 160 && !moved; ++y)
        moved = std::memcmp(first.GetRow(y), later.GetRow(y), 320 * 4) != 0;
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace navarel::test
