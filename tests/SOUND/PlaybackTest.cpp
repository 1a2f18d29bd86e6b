/*
 * Checks end to end what the mixer produces. Each test fills a temporary game folder with
 * generated or fixture sounds, starts them through the rig's music or effects manager, advances
 * time with CSoundRig::Run and compares the interleaved stereo it returns frame by frame. Levels
 * can be compared exactly because a 16-bit sample reads back as value / 32768, so 16384 is 0.5,
 * and a volume scales that by the gain of its attenuation. Finish handlers and IsPlaying follow
 * the order Run keeps: an Update comes before each rendered step, so an end reached while
 * rendering is reported at the next step.
 */
#include "SoundTestSupport.h"

#include "PLATFORM/AudioOutput.h"
#include "SOUND/Volume.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// The left and right sample of output frame i.
float Left(const std::vector<float>& out, int i)
{
    // Frames are interleaved left and right, so frame i sits at index 2i and 2i + 1.
    return out[static_cast<std::size_t>(i) * 2];
}
float Right(const std::vector<float>& out, int i)
{
    return out[static_cast<std::size_t>(i) * 2 + 1];
}

// The first frame from which on the output is silent; 0 when all is.
int EndOfSound(const std::vector<float>& out)
{
    // Scans backwards from the last frame and returns one past the last frame with a non-zero
    // sample. If frames 0 to 99 sound and the rest are silent it returns 100; an empty vector
    // gives 0.
    for (int i = static_cast<int>(out.size() / 2); i > 0; --i) {
        if (Left(out, i - 1) != 0.0f || Right(out, i - 1) != 0.0f) {
            return i;
        }
    }
    return 0;
}

TEST(Playback, AToneStartsAtTheFrameItWasPlayedAtItsLevel)
{
    // Each case pairs an entry volume and a master volume with the expected gain. 500 on either
    // side gives 500 per mille, which is -602 hundredths of a decibel. 1500 is above full and
    // plays at gain 1.
    const struct {
        std::int32_t volume;
        std::int32_t master;
        float gain;
    } cases[] = {{1000, 1000, 1.0f}, {500, 1000, GainFromAttenuation(-602)}, {1000, 500, GainFromAttenuation(-602)},
        {100, 1000, 0.1f}, {0, 1000, 0.0f}, {1500, 1000, 1.0f}};
    for (const auto& c : cases) {
        CSoundRig rig;
        // The expected window below puts the tone's 4800 frames at 16384, half of full scale, from
        // frame 100 of the run after Play.
        rig.m_folder.WriteFile("tone.wav", Wave16(Step(100, 4800, 16384), 48000, 1));
        rig.m_effects->SetMasterVolume(c.master);
        // A run before any Play must be silent, so any later sound comes from this Play.
        const std::vector<float> before = rig.Run(1000);
        EXPECT_EQ(EndOfSound(before), 0);
        // Play answers 0 when it fails. The bare name is completed to tone.wav.
        ASSERT_NE(rig.m_effects->Play("tone", true, false, c.volume), 0);
        const std::vector<float> out = rig.Run(6000);
        const float level = 0.5f * c.gain;
        for (int i = 0; i < 6000; ++i) {
            // Exact equality in every frame allows no ramp-in, fade or delay: both channels carry
            // the mono level from the first frame to the last.
            const float expected = i >= 100 && i < 4900 ? level : 0.0f;
            ASSERT_EQ(Left(out, i), expected) << "frame " << i << " volume " << c.volume << " master " << c.master;
            ASSERT_EQ(Right(out, i), expected) << "frame " << i;
        }
    }
}

TEST(Playback, ALoopRepeatsWithoutAGap)
{
    // The same loop runs once on the effects manager with whole set and once on the music manager
    // without it.
    for (const bool whole : {true, false}) {
        CSoundRig rig;
        // 441 frames do not divide Run's 800-frame steps, so the wrap falls inside a step. The
        // ramp's sample k is (k + 1) * 64.
        rig.m_folder.WriteFile("loop.wav", Wave16(Ramp(441, 64), 48000, 1));
        CSoundManager& manager = whole ? *rig.m_effects : *rig.m_music;
        ASSERT_NE(manager.Play("loop.wav", whole, true, 1000), 0);
        const std::vector<float> out = rig.Run(48000);
        for (int i = 0; i < 48000; ++i) {
            // Frame 441 must read 64 again, right after 441 * 64 at frame 440, with no silent
            // frame between them.
            ASSERT_EQ(Left(out, i), static_cast<float>((i % 441 + 1) * 64) / 32768.0f) << "frame " << i;
        }
    }
}

TEST(Playback, TheLoopPartFollowsTheIntroAndRepeats)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("m_a.wav", Wave16(Ramp(300, 10), 48000, 1));
    rig.m_folder.WriteFile("m_b.wav", Wave16(Ramp(200, -10), 48000, 1));
    // Only m_a is named, yet after its 300 frames the output carries m_b's falling ramp, repeated
    // every 200 frames. Frame 300 reads -10, frame 499 reads -2000 and frame 500 reads -10 again.
    ASSERT_NE(rig.m_music->Play("m_a", false, true, 1000), 0);
    const std::vector<float> out = rig.Run(3000);
    for (int i = 0; i < 3000; ++i) {
        const int expected = i < 300 ? (i + 1) * 10 : ((i - 300) % 200 + 1) * -10;
        ASSERT_EQ(Left(out, i), static_cast<float>(expected) / 32768.0f) << "frame " << i;
    }
}

TEST(Playback, AnEffectReplacedInItsChannelStopsAtOnce)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("quiet.wav", Wave16(Step(0, 48000, 8192), 48000, 1));
    rig.m_folder.WriteFile("loud.wav", Wave16(Step(0, 48000, 16384), 48000, 1));
    std::int32_t channel = rig.m_effects->Play("quiet", true, true, 1000);
    ASSERT_NE(channel, 0);
    const std::vector<float> first = rig.Run(1600);
    // Frame 1599 is the last of the first run, still at 8192, which reads 0.25.
    EXPECT_EQ(Left(first, 1599), 0.25f);
    // Removing the quiet sound and playing the loud one must leave no trace of the quiet sound:
    // every frame of the next run is exactly the loud level.
    rig.m_effects->Remove(channel);
    channel = rig.m_effects->Play("loud", true, true, 1000);
    ASSERT_NE(channel, 0);
    const std::vector<float> second = rig.Run(1600);
    for (int i = 0; i < 1600; ++i) {
        ASSERT_EQ(Left(second, i), 0.5f) << "frame " << i;
    }
}

TEST(Playback, TwoSoundsAddUp)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 4800, 8192), 48000, 1));
    // Two channels of 2400 samples make 1200 stereo frames, so b ends after frame 1199 while a
    // lasts 4800 frames.
    rig.m_folder.WriteFile("b.wav", Wave16(Step(0, 2400, 4096), 48000, 2));
    ASSERT_NE(rig.m_effects->Play("a", true, false, 1000), 0);
    ASSERT_NE(rig.m_music->Play("b", false, false, 1000), 0);
    const std::vector<float> out = rig.Run(4800);
    // Sounds from both managers are summed: 0.25 from a plus 0.125 from b on both channels until b
    // ends.
    EXPECT_EQ(Left(out, 0), 0.25f + 0.125f);
    EXPECT_EQ(Right(out, 1199), 0.25f + 0.125f);
    EXPECT_EQ(Left(out, 1200), 0.25f);
}

TEST(Playback, TheFinishHandlerRunsOnceAfterTheLastSample)
{
    for (const bool whole : {true, false}) {
        CSoundRig rig;
        rig.m_folder.WriteFile("once.wav", Wave16(Step(0, 1000, 1000), 48000, 1));
        CSoundManager& manager = whole ? *rig.m_effects : *rig.m_music;
        const std::int32_t key = manager.Play("once", whole, false, 1000);
        ASSERT_NE(key, 0);
        int calls = 0;
        manager.SetOnFinish(key, [&calls] { ++calls; });
        // This single step renders frames 0 to 799, so the 1000-frame sound is still running.
        rig.Run(800);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(manager.IsPlaying(key));
        // The step that plays frames 800 to 1599 ends the sound; the next
        // Update reports it.
        rig.Run(1600);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(manager.IsPlaying(key));
        // Later runs must not call the handler a second time.
        rig.Run(8000);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(manager.GetVolume(key), 1000) << "the entry stays until the next Play";
    }
}

TEST(Playback, ALoopingSoundNeverFinishes)
{
    CSoundRig rig;
    // 48000 frames wrap the 300-frame loop 160 times, and none of the wraps counts as a finish.
    rig.m_folder.WriteFile("loop.wav", Wave16(Step(0, 300, 1000), 48000, 1));
    const std::int32_t key = rig.m_effects->Play("loop", true, true, 1000);
    int calls = 0;
    rig.m_effects->SetOnFinish(key, [&calls] { ++calls; });
    rig.Run(48000);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(rig.m_effects->IsPlaying(key));
}

TEST(Playback, AFinishHandlerMayRemoveItsSoundAndStartAnother)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("a.wav", Wave16(Step(0, 500, 1000), 48000, 1));
    rig.m_folder.WriteFile("b.wav", Wave16(Step(0, 48000, 16384), 48000, 1));
    const std::int32_t first = rig.m_effects->Play("a", true, false, 1000);
    std::int32_t second = 0;
    // The handler runs inside an Update and changes the same manager: it drops its own entry and
    // starts b.
    rig.m_effects->SetOnFinish(first, [&] {
        rig.m_effects->Remove(first);
        second = rig.m_effects->Play("b", true, false, 1000);
    });
    // The 500-frame sound ends during the first step. The second step's Update runs the handler,
    // so b is already playing before the next run.
    rig.Run(1600);
    ASSERT_NE(second, 0);
    // -1 marks a key the manager no longer knows.
    EXPECT_EQ(rig.m_effects->GetVolume(first), -1);
    const std::vector<float> out = rig.Run(800);
    EXPECT_EQ(Left(out, 0), 0.5f);
}

TEST(Playback, ResampledSoundsKeepTheirLengthAndLevel)
{
    // Each source holds rate / 2 frames, half a second, which must come out as 24000 frames at the
    // rig's 48000 Hz.
    for (const int rate : {44100, 22050, 96000}) {
        CSoundRig rig;
        rig.m_folder.WriteFile("tone.wav", Wave16(Step(0, rate / 2, 16384), rate, 1));
        const std::int32_t key = rig.m_effects->Play("tone", true, false, 1000);
        ASSERT_NE(key, 0);
        // Rendering runs in 100-frame steps. The end must fall exactly at 24000, and the middle
        // frame may differ from 0.5 by at most 0.002 to allow for resampling.
        const std::vector<float> out = rig.Run(48000, 100);
        EXPECT_EQ(EndOfSound(out), 24000) << rate;
        EXPECT_NEAR(Left(out, 12000), 0.5f, 0.002f) << rate;
        EXPECT_FALSE(rig.m_effects->IsPlaying(key)) << rate;
    }
}

TEST(Playback, RealFilesPlayToTheirEnd)
{
    const struct {
        const char* name;
        int rate;
        int frames;
    } files[] = {{"Front_Center.wav", 48000, 68545}, {"bell.ogg", 44100, 6151}, {"dialog-information.ogg", 44100, 2674},
        {"alarm-clock-elapsed.ogg", 48000, 294128}, {"camera-shutter.ogg", 96000, 83734}};
    for (const auto& file : files) {
        CSoundRig rig;
        rig.m_folder.WriteFile(file.name, ReadTestData(file.name));
        const std::int32_t key = rig.m_effects->Play(file.name, true, false, 1000);
        ASSERT_NE(key, 0) << file.name;
        int finishedAt = -1;
        int now = 0;
        // now counts the frames rendered before the current Run, so the handler stores the frame
        // count at the Update that reported the end.
        rig.m_effects->SetOnFinish(key, [&] { finishedAt = now; });
        // The source frame count is converted to 48000 Hz and rounded up. For example, 6151 frames
        // at 44100 Hz give (295248000 + 44099) / 44100 = 6695.
        const int expected =
            static_cast<int>((static_cast<std::int64_t>(file.frames) * 48000 + file.rate - 1) / file.rate);
        const int step = 100;
        // The second bound stops the loop if a sound is still unreported a second past its
        // expected end.
        while (finishedAt < 0 && now < expected + 48000) {
            rig.Run(step, step);
            now += step;
        }
        // The end is reported at the first Update after the last frame.
        EXPECT_GE(finishedAt, expected) << file.name;
        EXPECT_LT(finishedAt, expected + step) << file.name;
    }
}

TEST(Playback, WithoutADeviceTimeStillEndsSounds)
{
    std::uint32_t now = 1000;
    CSoundRig rig;
    // A silent device whose clock reads now. The rig supplies only its folder and loaders; this
    // output and this manager run beside it.
    auto output = std::make_unique<CSoundOutput>(platform::CreateSilentAudioDevice(48000, [&now] { return now; }));
    CSoundManager effects(*output, *rig.m_loaders);
    rig.m_folder.WriteFile("s.wav", Wave16(Step(0, 24000, 1000), 48000, 1));
    const std::int32_t key = effects.Play("s", true, false, 1000);
    int calls = 0;
    effects.SetOnFinish(key, [&calls] { ++calls; });
    // frame is incremented after the iteration that saw the call, so it ends as the number of 16
    // ms steps taken. The cap of 120 ends the loop if no end is ever reported.
    int frame = 0;
    for (; frame < 120 && calls == 0; ++frame) {
        // The clock advances before the output updates, and the output updates before the manager,
        // the same order CSoundRig::Run keeps.
        now += 16;
        output->Update();
        effects.Update();
    }
    // Half a second is 500 ms: the 32nd frame of 16 ms passes it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame, 32);
}

}  // namespace
}  // namespace navarel::test
