// The engine program as a player or a game maker runs it: headless, with
// scripted input, reading a game folder and writing its save folder.
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace navarel {
namespace {

using test::CommandResult;
using test::ShellQuoted;

class ProgramTest : public ::testing::Test {
protected:
    // Runs the program named by NAVAREL_PROGRAM headless against the temporary game folder, with
    // the folder path shell-quoted and the given options appended.
    CommandResult RunGame(const std::string& options) const
    {
        return test::RunCommand(std::string(NAVAREL_PROGRAM) +
            " --headless --game=" + ShellQuoted(m_game.GetPath().string()) + " " + options);
    }

    void WriteSystemIni(const std::string& extra = "") const
    {
        // Each line ends in CRLF. The extra text goes after SAVEPATH, so a key repeated there,
        // such as WIDTH in the start-up test, overrides the earlier value.
        m_game.WriteFile("system.ini",
            "[WINDOWS]\r\nWIDTH=160\r\nHEIGHT=120\r\nCHARSET=UTF-8\r\nDEBUG_MODE=1\r\nDEBUG_LEVEL=1\r\nSAVEPATH="
            "save\r\n" +
                extra);
    }

    test::TemporaryGameFolder m_game;
};

TEST_F(ProgramTest, ScenarioRunsThroughClickWaitsToItsEnd)
{
    WriteSystemIni();
    m_game.WriteFile("main.iet",
        "[debugprint data=first]\n"
        "[@]\n"
        "[call file=sub.iet label=part]\n"
        "[debugprint data=back]\n"
        "[@]\n"
        "[exit]\n");
    m_game.WriteFile("sub.iet", "*part\n[debugprint data=\"in sub\"]\n[return]\n");
    // Each input line holds a frame number, an action and its arguments; a line starting with # is
    // a comment.
    m_game.WriteFile("input.txt", "# two clicks end the game\n5 press 1\n9 press 1\n");

    const CommandResult run = RunGame("--frames=600 --input=" + ShellQuoted((m_game.GetPath() / "input.txt").string()));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Each debugprint is logged as file(line): text, and the lines of a called file are indented
    // two spaces. The two clicks release the two [@] waits.
    EXPECT_EQ(
        run.output, "main.iet(1): debugprint first\n  sub.iet(2): debugprint in sub\nmain.iet(4): debugprint back\n");
    EXPECT_TRUE(std::filesystem::exists(m_game.GetPath() / "save" / "saveg.dat")) << "read marks are kept at the end";
}

TEST_F(ProgramTest, PressesThatBeginAndEndBetweenTwoFramesStillAdvance)
{
    WriteSystemIni();
    m_game.WriteFile("main.iet", "[@]\n[debugprint data=tapped]\n[@]\n[debugprint data=clicked]\n[exit]\n");
    // A tap of Enter and a click that are over before the frame polls.
    m_game.WriteFile("input.txt", "5 down 13\n5 up 13\n9 move 20 20\n9 down 1\n9 up 1\n");

    const CommandResult run = RunGame("--frames=60 --input=" + ShellQuoted((m_game.GetPath() / "input.txt").string()));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Both the key and the button go down and up between polls, at frames 5 and 9, and each still
    // releases its [@].
    EXPECT_EQ(run.output, "main.iet(2): debugprint tapped\nmain.iet(4): debugprint clicked\n");
}

TEST_F(ProgramTest, ALoopThatNeverWaitsStillLetsTheRunEndAtItsFrameLimitOrAClose)
{
    WriteSystemIni();
    m_game.WriteFile("main.iet", "*again\n[jump label=again]\n");
    // The script jumps forever without waiting, yet the run still ends at frame 5 with status 0.
    const CommandResult run = RunGame("--frames=5");
    EXPECT_EQ(run.status, 0) << run.errors;

    // Closing the window at frame 3 ends the run: the screenshot asked for
    // frame 100 is never taken, which the program reports as a failure.
    m_game.WriteFile("input.txt", "3 close\n");
    const std::filesystem::path shot = m_game.GetPath() / "late.png";
    const CommandResult closed =
        RunGame("--frames=200 --input=" + ShellQuoted((m_game.GetPath() / "input.txt").string()) +
            " --screenshot=100:" + ShellQuoted(shot.string()));
    EXPECT_EQ(closed.status, 1) << closed.errors;
    EXPECT_FALSE(std::filesystem::exists(shot)) << "the run went on after the window closed";
}

TEST_F(ProgramTest, StartUpFailuresExitWithStatusOne)
{
    WriteSystemIni("BOOT=missing.iet\r\n");
    const CommandResult noBootScript = RunGame("--frames=10");
    EXPECT_EQ(noBootScript.status, 1);
    // The failure is reported twice: once as a Japanese message and once as an English one naming
    // the boot script and the folder it looked in.
    EXPECT_NE(noBootScript.errors.find("起動スクリプトの読み込みに失敗したため"), std::string::npos)
        << noBootScript.errors;
    EXPECT_NE(noBootScript.errors.find("navarel: the boot script \"missing.iet\" (system.ini BOOT) was found neither "
                                       "in " +
                  m_game.GetPath().string()),
        std::string::npos)
        << noBootScript.errors;

    // The software renderer needs the whole game size on the desktop.
    WriteSystemIni("WIDTH=640\r\nHEIGHT=480\r\nFORCE_SOFTWARE_RENDER=1\r\n");
    m_game.WriteFile("main.iet", "[exit]\n");
    // The 320 by 240 desktop is smaller than the 640 by 480 game set by the later WIDTH and
    // HEIGHT.
    const CommandResult tooSmall = RunGame("--frames=10 --desktop=320x240");
    EXPECT_EQ(tooSmall.status, 1);
    EXPECT_NE(tooSmall.errors.find("(system.ini WIDTH=640, HEIGHT=480)"), std::string::npos) << tooSmall.errors;

    // Without a display the program says so instead of running unseen.
    const CommandResult noDisplay = test::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
        std::string(NAVAREL_PROGRAM) + " --frames=10 --game=" + ShellQuoted(m_game.GetPath().string()));
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.errors.find("navarel: no display"), std::string::npos) << noDisplay.errors;
    EXPECT_NE(noDisplay.errors.find("--headless"), std::string::npos) << noDisplay.errors;

    m_game.WriteFile("input.txt", "1 press 1\n2 jump 5\n");
    const CommandResult badInput = RunGame("--input=" + ShellQuoted((m_game.GetPath() / "input.txt").string()));
    EXPECT_EQ(badInput.status, 1);
    EXPECT_NE(badInput.errors.find(":2:"), std::string::npos) << badInput.errors;

    const CommandResult badOption = RunGame("--no-such-option");
    EXPECT_EQ(badOption.status, 1);
    EXPECT_NE(badOption.errors.find("no-such-option"), std::string::npos) << badOption.errors;
}

TEST_F(ProgramTest, DebugOptionLogsWhateverSystemIniSaysAndErrorsAlsoReachStandardError)
{
    // There is no DEBUG_MODE or DEBUG_LEVEL here, and UTF8 is not a charset name the engine knows.
    m_game.WriteFile("system.ini", "[WINDOWS]\r\nWIDTH=160\r\nHEIGHT=120\r\nCHARSET=UTF8\r\nSAVEPATH=save\r\n");
    m_game.WriteFile("main.iet", "[debugprint data=hello]\n[jump label=nowhere]\n[exit]\n");

    const CommandResult quiet = RunGame("--frames=10");
    EXPECT_EQ(quiet.status, 0) << quiet.errors;
    EXPECT_EQ(quiet.output, "") << "system.ini leaves the log off";
    EXPECT_NE(
        quiet.errors.find("navarel: system.ini: CHARSET=UTF8 is not a charset the engine knows"), std::string::npos)
        << quiet.errors;

    const CommandResult errorsOnly = RunGame("--frames=10 --debug=1");
    EXPECT_EQ(errorsOnly.status, 0) << errorsOnly.errors;
    // Level 1 logs errors only, so the jump to a missing label is logged but the exit trace is
    // not.
    EXPECT_EQ(errorsOnly.output.find("main.iet(3): exit"), std::string::npos) << "the trace is level 3";
    const std::size_t error = errorsOnly.output.find("main.iet(2): [jump");
    ASSERT_NE(error, std::string::npos) << errorsOnly.output;
    // The error line, newline included, must also appear on standard error. If no newline followed
    // it, npos + 1 would wrap to 0 and substr would take the rest of the output.
    const std::string errorLine = errorsOnly.output.substr(error, errorsOnly.output.find('\n', error) + 1 - error);
    EXPECT_NE(errorsOnly.errors.find(errorLine), std::string::npos) << errorsOnly.errors;

    const CommandResult trace = RunGame("--frames=10 --debug=3");
    EXPECT_NE(trace.output.find("main.iet(3): exit\n"), std::string::npos) << trace.output;
    EXPECT_EQ(trace.errors.find("main.iet(3): exit"), std::string::npos) << "only errors go to standard error";

    // Level 4 is rejected at start-up.
    EXPECT_EQ(RunGame("--debug=4").status, 1);
}

TEST_F(ProgramTest, ScreenSaverRunsOnlyWhenAskedToAndAnyKeyEndsIt)
{
    WriteSystemIni("SCREEN_SAVER=1\r\nSCREEN_SAVER_TITLE=No settings\r\n");
    m_game.WriteFile("main.iet", "[debugprint data=running]\n[@]\n");

    // With SCREEN_SAVER=1 and neither /s nor /p, the run is a settings request: it shows the title
    // on standard error and runs no script.
    const CommandResult settings = RunGame("--frames=10");
    EXPECT_EQ(settings.status, 0);
    EXPECT_EQ(settings.output, "") << "a settings request opens no window";
    EXPECT_NE(settings.errors.find("No settings"), std::string::npos) << settings.errors;

    // /p with a number is a preview request, and it also runs no script.
    const CommandResult preview = RunGame("--frames=10 /p 1234");
    EXPECT_EQ(preview.status, 0);
    EXPECT_EQ(preview.output, "");

    // Running as a screen saver, a key press closes the window at once: the
    // screenshot asked for a later frame is never reached.
    m_game.WriteFile("input.txt", "3 press 65\n");
    const CommandResult run =
        RunGame("--frames=100 --screenshot=50:" + ShellQuoted((m_game.GetPath() / "late.png").string()) +
            " --input=" + ShellQuoted((m_game.GetPath() / "input.txt").string()) + " /s");
    EXPECT_EQ(run.output, "main.iet(1): debugprint running\n");
    // The status is not checked here; the message names the frame that never came.
    EXPECT_NE(run.errors.find("before frame 50"), std::string::npos) << run.errors;
}

TEST_F(ProgramTest, ScreenshotsHaveTheGameSizeAndMissingFramesFail)
{
    WriteSystemIni();
    m_game.WriteFile("main.iet", "[@]\n");
    const auto shot = m_game.GetPath() / "shots" / "frame2.png";
    // The screenshot goes into a shots subfolder, which the test does not create itself.
    const CommandResult run = RunGame("--frames=3 --screenshot=2:" + ShellQuoted(shot.string()));
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string png = test::TemporaryGameFolder::ReadFile(shot);
    ASSERT_GE(png.size(), 24u);
    // A PNG file starts with one byte followed by the letters PNG.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height of the IHDR chunk, big-endian.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\xA0\0\0\0\x78", 8));

    const CommandResult late =
        RunGame("--frames=3 --screenshot=9:" + ShellQuoted((m_game.GetPath() / "late.png").string()));
    // Frame 9 never comes in a 3-frame run.
    EXPECT_EQ(late.status, 1) << "a screenshot whose frame never came is a failure";
}

}  // namespace
}  // namespace navarel
