// The full-window video through the built program, headless: the frames
// shown and the sound written with --audio-out keep time with the virtual
// frame clock, so a run is the same every time.
#include "LayerTestSupport.h"

#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

constexpr int Rate = 48000;

// The frame time of headless frame n, in whole milliseconds.
int FrameMilliseconds(int frame)
{
    return frame * 17066 / 1024;
}

class VideoFrames : public ::testing::Test {
protected:
    VideoFrames()
    {
        m_game.WriteFile(
            "system.ini", "[WINDOWS]\nWIDTH=160\nHEIGHT=120\nCHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n");
        std::filesystem::copy_file(
            std::filesystem::path(NAVAREL_TEST_DATA) / "video" / "h264_aac.mp4", m_game.GetPath() / "movie.mp4");
        m_game.WriteFile("main.iet", "[video file=movie.mp4 skip=0]\n[stop]\n");
    }

    // Runs the game for 80 frames with a screenshot of frame 30; answers
    // the recorded samples.
    std::vector<std::int16_t> Run(const std::string& shot)
    {
        const std::string wave = (m_game.GetPath() / "mix.wav").string();
        const CommandResult run =
            RunCommand(std::string(NAVAREL_PROGRAM) + " --headless --game=" + ShellQuoted(m_game.GetPath().string()) +
                " --frames=80 --screenshot=30:" + ShellQuoted((m_game.GetPath() / shot).string()) +
                " --audio-out=" + ShellQuoted(wave));
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, "");
        return RecordedSamples(TemporaryGameFolder::ReadFile(wave));
    }

    TemporaryGameFolder m_game;
};

TEST_F(VideoFrames, PicturesAndSoundFollowTheFrameClockTheSameEveryRun)
{
    const std::vector<std::int16_t> first = Run("first.png");
    // The tag runs in frame 0 and the video's clock starts in frame 2, so
    // its sound is heard from that frame's time on.
    std::size_t sounding = 0;
    while (sounding < first.size() && first[sounding] == 0)
        ++sounding;
    EXPECT_EQ(static_cast<int>(sounding / 2), FrameMilliseconds(2) * Rate / 1000);
    // Frame 30 is 466 ms later: picture 4 of the test video (red 100, green
    // 128, blue 155), filling the 160x120 window 2.5 times enlarged.
    ExpectGoldenFrame(m_game.GetPath() / "first.png", "video-frame-30");

    EXPECT_EQ(Run("second.png"), first);
    EXPECT_EQ(TemporaryGameFolder::ReadFile(m_game.GetPath() / "second.png"),
        TemporaryGameFolder::ReadFile(m_game.GetPath() / "first.png"));
}

}  // namespace
}  // namespace navarel::test
