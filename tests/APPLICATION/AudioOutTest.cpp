// Headless runs of the engine program that write what they play with
// --audio-out, listened to sample by sample.
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"
#include "support/WaveFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CommandResult;
using test::ShellQuoted;

constexpr int Rate = 48000;

// The frame time of headless frame n: every frame is one pacer period of
// 17066/1024 ms later, read in whole milliseconds.
int FrameMilliseconds(int frame)
{
    return frame * 17066 / 1024;
}

class AudioOut : public ::testing::Test {
protected:
    AudioOut()
    {
        m_game.WriteFile(
            "system.ini", "[WINDOWS]\r\nWIDTH=160\r\nHEIGHT=120\r\nCHARSET=UTF-8\r\nDEBUG_MODE=1\r\nDEBUG_LEVEL=1\r\n");
    }

    // Runs the game headless for frames, with the scripted input when
    // given; answers the run and the samples it recorded.
    CommandResult Record(int frames, const std::string& input, std::vector<std::int16_t>& samples) const
    {
        const std::string wave = (m_game.GetPath() / "out" / "mix.wav").string();
        std::string options = " --frames=" + std::to_string(frames) + " --audio-out=" + ShellQuoted(wave);
        if (!input.empty()) {
            m_game.WriteFile("input.txt", input);
            options += " --input=" + ShellQuoted((m_game.GetPath() / "input.txt").string());
        }
        const CommandResult run = test::RunCommand(
            std::string(NAVAREL_PROGRAM) + " --headless --game=" + ShellQuoted(m_game.GetPath().string()) + options);
        samples = test::RecordedSamples(test::TemporaryGameFolder::ReadFile(wave));
        return run;
    }

    test::TemporaryGameFolder m_game;
};

TEST_F(AudioOut, AToneStartsAtTheFrameOfItsTagAtItsLevelTheSameEveryRun)
{
    m_game.WriteFile("tone.wav", test::Wave16(test::Step(0, 4800, -12345), Rate, 1));
    m_game.WriteFile("main.iet", "[@]\n[seplay id=a file=tone]\n[stop]\n");
    std::vector<std::int16_t> first;
    const CommandResult run = Record(20, "10 press 1\n", first);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "");

    // The run plays up to its last frame's time.
    ASSERT_EQ(first.size(), static_cast<std::size_t>(FrameMilliseconds(20) * Rate / 1000 * 2));
    // The click of frame 10 starts the tone at that frame's time, 166 ms.
    const int start = FrameMilliseconds(10) * Rate / 1000;
    EXPECT_EQ(start, 7968);
    for (int frame = 0; frame < static_cast<int>(first.size() / 2); ++frame) {
        const std::int16_t expected = frame >= start && frame < start + 4800 ? -12345 : 0;
        ASSERT_EQ(first[static_cast<std::size_t>(frame) * 2], expected) << "frame " << frame;
        ASSERT_EQ(first[static_cast<std::size_t>(frame) * 2 + 1], expected) << "frame " << frame;
    }

    std::vector<std::int16_t> second;
    ASSERT_EQ(Record(20, "10 press 1\n", second).status, 0);
    EXPECT_EQ(first, second);
}

TEST_F(AudioOut, AnIntroPartContinuesIntoItsLoopPartWhichRepeatsWithoutAGap)
{
    // Every sample tells where it came from: the intro rises, the loop part
    // falls below zero.
    m_game.WriteFile("theme_a.wav", test::Wave16(test::Ramp(1000, 10), Rate, 1));
    m_game.WriteFile("theme_b.wav", test::Wave16(test::Ramp(700, -10), Rate, 1));
    m_game.WriteFile("main.iet", "[splay file=theme_a]\n[stop]\n");
    std::vector<std::int16_t> samples;
    const CommandResult run = Record(12, "", samples);
    ASSERT_EQ(run.status, 0) << run.errors;

    const int start = FrameMilliseconds(1) * Rate / 1000;
    const int end = static_cast<int>(samples.size() / 2);
    ASSERT_GT(end, start + 1000 + 3 * 700);
    for (int frame = 0; frame < end; ++frame) {
        std::int16_t expected = 0;
        if (frame >= start && frame < start + 1000)
            expected = static_cast<std::int16_t>((frame - start + 1) * 10);
        else if (frame >= start + 1000)
            expected = static_cast<std::int16_t>(((frame - start - 1000) % 700 + 1) * -10);
        ASSERT_EQ(samples[static_cast<std::size_t>(frame) * 2], expected) << "frame " << frame;
    }
}

TEST_F(AudioOut, AFadeInFollowsTheSineEaseInDecibelSteps)
{
    m_game.WriteFile("tone.wav", test::Wave16(test::Step(0, Rate, 16384), Rate, 1));
    m_game.WriteFile("main.iet", "[sfadein file=tone time=500]\n[stop]\n");
    std::vector<std::int16_t> samples;
    const CommandResult run = Record(40, "", samples);
    ASSERT_EQ(run.status, 0) << run.errors;

    // The track starts at volume 1 at the time of frame 1; its fade is first
    // advanced by frame 2 and reaches 1000 half a second later. The time
    // from each frame to the next sounds at the volume of that frame, whose
    // attenuation is whole hundredths of a decibel.
    const auto volumeOfFrame = [](int frame) {
        if (frame < 2)
            return 1;
        const double u = std::min((FrameMilliseconds(frame) - FrameMilliseconds(2)) / 500.0, 1.0);
        return static_cast<int>(1 + 999 - 999 * std::cos(u * std::numbers::pi / 2));
    };
    const auto levelOf = [](int volume) {
        const double attenuation = std::trunc(2000 * std::log10(volume / 1000.0));
        return 16384 * std::pow(10.0, attenuation / 2000);
    };
    for (int frame = 1; frame < 40; ++frame) {
        const double level = levelOf(volumeOfFrame(frame));
        SCOPED_TRACE(testing::Message() << "frame " << frame << " volume " << volumeOfFrame(frame));
        for (int at = FrameMilliseconds(frame) * Rate / 1000;
             at < FrameMilliseconds(frame + 1) * Rate / 1000 && at < static_cast<int>(samples.size() / 2); ++at) {
            ASSERT_NEAR(samples[static_cast<std::size_t>(at) * 2], level, 1.0) << "sample " << at;
        }
    }
    EXPECT_EQ(samples[static_cast<std::size_t>(FrameMilliseconds(1) * Rate / 1000 - 1) * 2], 0);
    EXPECT_EQ(samples.back(), 16384) << "the fade has ended at full level";
}

TEST_F(AudioOut, AFileThatCannotBeWrittenStopsTheRunBeforeItStarts)
{
    m_game.WriteFile("main.iet", "[stop]\n");
    m_game.WriteFile("blocker", "a file, not a folder");
    const CommandResult run = test::RunCommand(std::string(NAVAREL_PROGRAM) +
        " --headless --frames=5 --game=" + ShellQuoted(m_game.GetPath().string()) +
        " --audio-out=" + ShellQuoted((m_game.GetPath() / "blocker" / "mix.wav").string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("blocker"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace navarel
