// Golden frames of the player's modes: a small Shift_JIS game of 160 by 120
// pixels run headless through the built program with scripted keys, clicks
// and wheel notches; its screenshots are compared exactly with the PNGs
// modes-*.png in tests/data/ENGINE/layers/goldens. The text is drawn with
// the committed pre-rendered font tests/data/TEXT/NavarelText_16.rft (see
// TextFrameTest.cpp). To write the goldens again, run the tests with
// NAVAREL_UPDATE_GOLDENS=1 in the environment and look at every golden
// that changed.

#include "LayerTestSupport.h"

#include "FILE/CharsetText.h"
#include "support/RunCommand.h"

#include <filesystem>
#include <string>

namespace navarel::test {
namespace {

class PlayerModeFrames : public ::testing::Test {
protected:
    PlayerModeFrames()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        std::filesystem::copy_file(LayerTestData() / "bg.png", m_folder.GetPath() / "bg.png");
        std::filesystem::copy_file(data / "ENGINE" / "text" / "window.png", m_folder.GetPath() / "window.png");
        std::filesystem::copy_file(data / "TEXT" / "NavarelText_16.rft", m_folder.GetPath() / "NavarelText_16.rft");
        m_folder.WriteFile(
            "system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nDEBUG_MODE=1\nDEBUG_LEVEL=2\nSAVEPATH=save\n");
    }

    std::filesystem::path Shot(int frame) const
    {
        return m_folder.GetPath() / ("frame" + std::to_string(frame) + ".png");
    }

    TemporaryGameFolder m_folder;
};

TEST_F(PlayerModeFrames, HideModeAndTheBacklogView)
{
    // The window image belongs to the hide list; the text fades with the
    // message layer's hide and show tweens. The backlog shows the first
    // page in its own message layer while the current one is hidden.
    const std::string font =
        "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=8 top=74 width=144 height=40]\n";
    m_folder.WriteFile("main.iet",
        ConvertFromUtf8(Charset::ShiftJis,
            "[lyc id=0 file=bg][lyc id=1 file=window][lyprop id=1 left=4 top=70][flip]\n" + font +
                "[chgmsg id=backlog]" + font +
                "[/chgmsg]\n"
                "[scetween mode=add type=hide param=entirealpha diff=-255 msec=100]\n"
                "[scetween mode=add type=show param=entirealpha diff=-255 msec=100]\n"
                "[hide window=1][backlog]\n"
                "春の風が吹く。[@][rp]\n"
                "今日は良い日だ。[@]\n"
                "[debugprint data=end][exit]\n"));
    m_folder.WriteFile("input.txt",
        "# page 2, hidden at 20 and shown at 100, the backlog from 180 to 200, then the end\n"
        "10 press 13\n20 press 32\n100 press 1\n180 wheel 1\n200 wheel -1\n210 press 13\n");
    std::string command = std::string(NAVAREL_PROGRAM) +
        " --headless --game=" + ShellQuoted(m_folder.GetPath().string()) +
        " --frames=240 --input=" + ShellQuoted((m_folder.GetPath() / "input.txt").string());
    for (const int frame : {18, 90, 170, 195})
        command += " --screenshot=" + std::to_string(frame) + ":" + ShellQuoted(Shot(frame).string());
    const CommandResult result = RunCommand(command);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "main.iet(10): debugprint end\n") << "the backlog closed into the click wait";
    ExpectGoldenFrame(Shot(18), "modes-second-page");
    ExpectGoldenFrame(Shot(90), "modes-hidden");
    // The window and the text come back as they were.
    ExpectGoldenFrame(Shot(170), "modes-second-page");
    ExpectGoldenFrame(Shot(195), "modes-backlog");
}

TEST_F(PlayerModeFrames, RightClickMenuAndControlSkipThroughTheProgram)
{
    // The right button opens the menu at the click wait and, inside the
    // menu, leaves it through "leave"; Enter then goes on. Ctrl held from
    // frame 30 runs through the three click waits left.
    m_folder.WriteFile("rclick.iet", "[debugprint data=menu][stop]\n*leave\n[debugprint data=leaving][return]\n");
    m_folder.WriteFile("main.iet",
        "[rclick]\n"
        "[debugprint data=waiting][@]\n"
        "[debugprint data=after][@]\n"
        "[@][@][@][debugprint data=skipped][exit]\n");
    m_folder.WriteFile("input.txt", "5 press 2\n10 press 2\n15 press 13\n30 down 17\n");
    const CommandResult result =
        RunCommand(std::string(NAVAREL_PROGRAM) + " --headless --game=" + ShellQuoted(m_folder.GetPath().string()) +
            " --frames=60 --input=" + ShellQuoted((m_folder.GetPath() / "input.txt").string()));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output,
        "main.iet(2): debugprint waiting\n"
        "  rclick.iet(1): debugprint menu\n"
        "  rclick.iet(3): debugprint leaving\n"
        "main.iet(3): debugprint after\n"
        "main.iet(4): debugprint skipped\n");
}

}  // namespace
}  // namespace navarel::test
