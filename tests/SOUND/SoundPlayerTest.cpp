/*
 * Tests the player a sound output creates, and the output opened from the system. The player tests
 * drive an ISoundPlayer by hand on a decoded CWave: Open binds the wave, Play and Stop set its
 * state, and the rig's Run renders what it plays. The output tests set SDL_AUDIODRIVER before
 * CSoundOutput::OpenSystem. A driver that cannot open must still yield a working output and a
 * report, and SDL's dummy driver mixes on its own thread while sounds start and stop.
 */
#include "SoundTestSupport.h"

#include "PLATFORM/Clock.h"
#include "SOUND/CWave.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace navarel::test {
namespace {

std::shared_ptr<CFile> OpenFile(const std::string& name)
{
    auto file = std::make_shared<CNavarelPackFile>();
    // Open answers true on failure, which gives a null file.
    return file->Open(name) ? nullptr : file;
}

TEST(SoundPlayer, EightBitSamplesPlayAroundTheirMiddle)
{
    CSoundRig rig;
    const std::string samples = std::string(10, '\x80') + std::string(100, '\xC0') + std::string(10, '\x40');
    rig.m_folder.WriteFile(
        "byte.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 48000, 48000, 1, 8)) + Chunk("data", samples)));
    ASSERT_NE(rig.m_effects->Play("byte", true, false, 1000), 0);
    const std::vector<float> out = rig.Run(200);
    // out[2i] is the left sample of frame i. Frames 0 to 9 are silent and 10 to 109 read 0.5. The
    // right sample of frame 110, the first of the last ten, reads -0.5.
    EXPECT_EQ(out[9 * 2], 0.0f);
    EXPECT_EQ(out[10 * 2], 0.5f);
    EXPECT_EQ(out[110 * 2 + 1], -0.5f);
    EXPECT_EQ(out[120 * 2], 0.0f);
}

TEST(SoundPlayer, FormatsTheOutputCannotTakeFailToOpen)
{
    const struct {
        const char* what;
        std::string format;
    } cases[] = {
        {"24-bit", FormatBody(1, 1, 48000, 144000, 3, 24)},
        {"99 Hz", FormatBody(1, 1, 99, 198, 2, 16)},
        {"2 GHz", FormatBody(1, 1, 2000000000, 4000000000u, 2, 16)},
    };
    for (const auto& c : cases) {
        CSoundRig rig;
        rig.m_folder.WriteFile("odd.wav", Riff(Chunk("fmt ", c.format) + Chunk("data", std::string(30, '\1'))));
        CWave wave;
        // Load answers false on success, so each header parses. Open and Play on the player then
        // answer true as failures, and the manager refuses the file with key 0.
        ASSERT_FALSE(wave.Load(OpenFile("odd.wav"))) << c.what << ": the header itself is sound";
        std::unique_ptr<ISoundPlayer> player = rig.m_output->Create();
        EXPECT_TRUE(player->Open(&wave, true)) << c.what;
        EXPECT_TRUE(player->Play(false)) << c.what;
        EXPECT_EQ(rig.m_effects->Play("odd", true, false, 1000), 0) << c.what;
    }
}

TEST(SoundPlayer, AnEmptySoundFailsToPlay)
{
    CSoundRig rig;
    // A data chunk with no samples must not start on either manager.
    rig.m_folder.WriteFile("empty.wav", Wave16({}, 48000, 1));
    EXPECT_EQ(rig.m_effects->Play("empty", true, false, 1000), 0);
    EXPECT_EQ(rig.m_music->Play("empty", false, true, 1000), 0);
}

TEST(SoundPlayer, PlayStartsOverAndStopSilencesAndRewinds)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("ramp.wav", Wave16(Ramp(4000, 8), 48000, 1));
    CWave wave;
    ASSERT_FALSE(wave.Load(OpenFile("ramp.wav")));
    std::unique_ptr<ISoundPlayer> player = rig.m_output->Create();
    ASSERT_FALSE(player->Open(&wave, true));
    // A newly opened player is at volume 1000, and a negative volume clamps to 0.
    EXPECT_EQ(player->GetVolume(), 1000);
    player->SetVolume(-20);
    EXPECT_EQ(player->GetVolume(), 0);
    player->SetVolume(1000);
    ASSERT_FALSE(player->Play(false));
    EXPECT_EQ(player->GetState(), ISoundPlayer::State::PlayingOnce);
    rig.Run(1000);
    // Play on a running player switches it to looping and restarts it, so the next frame is the
    // ramp's first sample, 8.
    ASSERT_FALSE(player->Play(true));
    EXPECT_EQ(player->GetState(), ISoundPlayer::State::Looping);
    std::vector<float> out = rig.Run(10);
    EXPECT_EQ(out[0], 8.0f / 32768.0f) << "from the first sample again";
    player->Stop();
    EXPECT_EQ(player->GetState(), ISoundPlayer::State::Stopped);
    // Stop silences the very next run.
    out = rig.Run(10);
    EXPECT_EQ(out[0], 0.0f);
    int calls = 0;
    player->SetOnFinish([&calls] { ++calls; });
    ASSERT_TRUE(player->GetOnFinish());
    player->ClearOnFinish();
    EXPECT_FALSE(player->GetOnFinish());
    // After Close, Play answers true as a failure.
    player->Close();
    EXPECT_TRUE(player->Play(false)) << "closed";
}

TEST(SoundOutput, WithoutASoundCardTheGameRunsSilentlyAndSaysSo)
{
    // The silent output's clock starts with it.
    const std::uint32_t start = platform::GetMonotonicMilliseconds();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string message;
    // The named driver cannot open, yet OpenSystem still returns an output and reports a message
    // containing Sound is off.
    std::unique_ptr<CSoundOutput> output =
        CSoundOutput::OpenSystem([&message](const std::string& reported) { message = reported; });
    ASSERT_NE(output, nullptr);
    // The rate waits for the opening, which has read the variable by then.
    EXPECT_GT(output->GetSampleRate(), 0);
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(message.find("Sound is off"), std::string::npos) << message;
    CSoundRig rig;
    // 2400 frames at 48000 Hz make the 50 ms. The loop gives up 5 s after start.
    rig.m_folder.WriteFile("blip.wav", Wave16(Step(0, 2400, 1000), 48000, 1));
    CSoundManager effects(*output, *rig.m_loaders);
    const std::int32_t key = effects.Play("blip", true, false, 1000);
    ASSERT_NE(key, 0);
    bool finished = false;
    effects.SetOnFinish(key, [&finished] { finished = true; });
    // 50 ms of sound end within a few frames of real time.
    while (!finished && platform::GetMonotonicMilliseconds() - start < 5000) {
        platform::SleepMilliseconds(16);
        output->Update();
        effects.Update();
    }
    EXPECT_TRUE(finished);
    // At least the sound's 50 ms must have passed on the real clock before the end was reported.
    EXPECT_GE(platform::GetMonotonicMilliseconds() - start, 50u);
}

TEST(SoundOutput, SoundsComeAndGoWhileTheDeviceThreadMixes)
{
    // SDL's silent driver runs a real device thread that calls the mixer.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string message;
    std::unique_ptr<CSoundOutput> output =
        CSoundOutput::OpenSystem([&message](const std::string& reported) { message = reported; });
    EXPECT_GT(output->GetSampleRate(), 0);
    ::unsetenv("SDL_AUDIODRIVER");
    // With the dummy driver the output opens and nothing is reported.
    ASSERT_TRUE(message.empty()) << message;
    CSoundRig rig;
    // a is stereo at 44100 Hz, so it is resampled to the output rate.
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 4000, 1000), 44100, 2));
    rig.m_folder.WriteFile("b.ogg", ReadTestData("dialog-information.ogg"));
    CSoundManager effects(*output, *rig.m_loaders);
    std::vector<std::int32_t> keys;
    int finished = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Every third frame plays without whole. Only whole frames divisible by 5 loop, such as 5,
        // 10 and 20, while 15 and 30 do not.
        const bool whole = frame % 3 != 0;
        const std::int32_t key = effects.Play(frame % 2 == 0 ? "a" : "b.ogg", whole, whole && frame % 5 == 0, 800);
        ASSERT_NE(key, 0);
        effects.SetOnFinish(key, [&finished] { ++finished; });
        keys.push_back(key);
        // Past six keys the seventh newest is removed, so no more than six keys stay unremoved
        // while the device thread mixes.
        if (keys.size() > 6) {
            effects.Remove(keys[keys.size() - 7]);
        }
        platform::SleepMilliseconds(5);
        output->Update();
        effects.Update();
    }
    // At least one handler must have run.
    EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace navarel::test
