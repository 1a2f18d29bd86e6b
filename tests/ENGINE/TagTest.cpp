/*
 * Scenario tests of the window tags and the file tag. Each test writes a main.iet into the test's
 * game folder and starts the engine. It then checks the log text returned by the run, and also the
 * window title, the recorded cursor warps or the files on disk.
 */
#include "EngineTestSupport.h"

#include <filesystem>

namespace navarel::test {
namespace {

using WindowTags = EngineTest;
using FileTag = EngineTest;

TEST_F(WindowTags, CaptionIsGivenToTheWindowInUtf8)
{
    // The caption is written in the configured Shift_JIS; the window must receive the same text in
    // UTF-8.
    Configure("ini.Charset", "Shift_JIS");
    Write("main.iet", "[caption data=\"\x82\xA0 title\"]\n[exit]\n");
    Start();
    RunToEnd();
    EXPECT_EQ(m_window->GetHandle()->GetTitle(), "あ title");
}

TEST_F(WindowTags, MouseMovesTheCursorOnlyWithBothCoordinates)
{
    // Only the first tag gives both coordinates and the other two each lack one, so exactly one
    // warp is recorded and nothing is logged.
    Write("main.iet", "[mouse left=120 top=45]\n[mouse left=1]\n[mouse top=1]\n[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "");
    ASSERT_EQ(m_device.m_warps.size(), 1u);
    EXPECT_EQ(m_device.m_warps[0], (platform::CIntPoint {120, 45}));
}

TEST_F(WindowTags, TagsWithoutEffectAreAccepted)
{
    Write("main.iet", "[statusbar data=x]\n[direction mode=1]\n[vibrate time=10]\n[lua]x = 1[/lua]\n[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(), "");
}

TEST_F(WindowTags, KeyconfigRebindsARole)
{
    Write("main.iet",
        "[keyconfig role=0 keys=\"13,32\"]\n"
        "[@]\n[debugprint data=first]\n"
        "[keyconfig role=0]\n"
        "[@]\n[debugprint data=never]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame({LeftButton}), "");
    EXPECT_EQ(Frame({Space}), "main.iet(3): debugprint first\n");
    // The second keyconfig names role 0 with no keys; none of these four inputs ends the wait
    // after it.
    for (const int key : {LeftButton, Enter, Space, 137})
        EXPECT_EQ(Frame({key}), "") << key;
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

TEST_F(WindowTags, KeyconfigWithoutRoleIsReported)
{
    Write("main.iet", "\n[keyconfig keys=13]\n[@]\n[debugprint data=next]\n[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "main.iet(2): [keyconfig keys=\"13\"] roleパラメータが必要です。\n");
    EXPECT_EQ(Frame({LeftButton}), "main.iet(4): debugprint next\n");
}

TEST_F(FileTag, CopiesDeletesAndReportsFailures)
{
    Write("data/source.txt", "content");
    Write("blocker", "a file where a folder would be needed");
    Write("main.iet",
        "[file command=copy src=data/source.txt dst=out/deep/copy.txt]\n"
        "[file command=copy src=missing.txt dst=out/never.txt]\n"
        "[file command=copy src=data/source.txt dst=blocker/copy.txt]\n"
        "[file command=delete target=data/source.txt]\n"
        "[file command=delete target=data/never-there.txt]\n"
        "[file command=clear_cache]\n"
        "[file command=unknown]\n"
        "[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(2): ファイルが見つかりません。\n"
        "main.iet(3): 書き込み先ファイルが作成できません。\n");
    EXPECT_EQ(TemporaryGameFolder::ReadFile(m_folder.GetPath() / "out/deep/copy.txt"), "content");
    EXPECT_FALSE(std::filesystem::exists(m_folder.GetPath() / "out/never.txt"));
    EXPECT_FALSE(std::filesystem::exists(m_folder.GetPath() / "data/source.txt"));
}

}  // namespace
}  // namespace navarel::test
