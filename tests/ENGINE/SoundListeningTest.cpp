#include "SoundTestSupport.h"

#include "FILE/CSerializer.h"
#include "SAVE/CSaveData.h"

#include <cmath>
#include <numbers>

namespace navarel::test {
namespace {

using SoundListening = SoundEngineTest;

TEST_F(SoundListening, AFadeInRisesAlongTheSineEaseFromVolumeOneToItsGain)
{
    WriteTone("tone", 16384, 1000);
    Write("main.iet", "[sfadein file=tone time=340 gain=800]\n[stop]\n");
    StartListening();
    EXPECT_EQ(Listen(30), "");

    // The track starts at volume 1 in the frame of the tag (1017); its fade
    // is first advanced in the next frame (1034) and reaches the gain 340 ms
    // later. The time up to each frame sounds at the volume the frame
    // before left.
    EXPECT_EQ(Heard(SampleAt(FrameTime(1)) - 1), 0.0f);
    ExpectLevel(SampleAt(FrameTime(1)), SampleAt(FrameTime(2)), Level(0.5f, 1), "start");
    for (int frame = 2; frame < 30; ++frame) {
        const double elapsed = FrameTime(frame) - FrameTime(2);
        const double u = std::min(elapsed / 340.0, 1.0);
        const auto volume = static_cast<std::int32_t>(1 + 799 - 799 * std::cos(u * std::numbers::pi / 2));
        SCOPED_TRACE(testing::Message() << "frame " << frame << " volume " << volume);
        ExpectLevel(SampleAt(FrameTime(frame)), SampleAt(FrameTime(frame + 1)), Level(0.5f, volume), "fade");
    }
    // Half-way the sine ease-in has covered 1 - cos(45°) of the way.
    EXPECT_NEAR(Heard(SampleAt(FrameTime(12))), Level(0.5f, 1 + static_cast<int>(799 * (1 - std::sqrt(0.5)))), 0.01);
    EXPECT_FLOAT_EQ(Heard(SampleAt(FrameTime(22))), Level(0.5f, 800));
}

TEST_F(SoundListening, ACrossfadeEasesOutTheOldTrackAndInTheNewOneAndAnotherRemovesTheLeavingTrack)
{
    WriteTone("old", 8192, 2000);
    WriteTone("new", 16384, 2000);
    WriteTone("third", 4096, 2000);
    Write("main.iet", "[splay file=old]\n[sxfade file=new time=340]\n[stop]\n");
    StartListening();
    EXPECT_EQ(Listen(30), "");

    // Both fades ease out along a sine from the frame after the tag (1034)
    // for 340 ms: the old track from 1000 to 1, the new one from 1 to 1000.
    const auto eased = [](int frame, double from, double to) {
        const double u = std::min((FrameTime(frame) - FrameTime(2)) / 340.0, 1.0);
        return static_cast<std::int32_t>(from + (to - from) * std::sin(u * std::numbers::pi / 2));
    };
    ExpectLevel(SampleAt(FrameTime(1)), SampleAt(FrameTime(2)), Level(0.25f, 1000) + Level(0.5f, 1), "start");
    for (int frame = 2; frame < 30; ++frame) {
        // The old track is removed when its fade completes.
        const float old = frame < 22 ? Level(0.25f, eased(frame, 1000, 1)) : 0.0f;
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        ExpectLevel(SampleAt(FrameTime(frame)), SampleAt(FrameTime(frame + 1)),
            old + Level(0.5f, eased(frame, 1, 1000)), "crossfade");
    }

    Write("again.iet",
        "[splay file=old]\n[sxfade file=new time=1000]\n[wait time=100]\n"
        "[sxfade file=third time=1000]\n[stop]\n");
    ASSERT_FALSE(Engine().Jump("again.iet", ""));
    Listen(1);
    CSoundTags& sound = Engine().GetSound();
    const std::int32_t arriving = sound.GetMusicKey();
    // The "splay" and the "sxfade" took consecutive keys.
    const std::int32_t leaving = arriving - 1;
    ASSERT_TRUE(sound.GetMusicManager().IsPlaying(leaving));
    Listen(7);
    EXPECT_EQ(sound.GetMusicManager().GetVolume(leaving), -1) << "the second crossfade removed the leaving track";
    EXPECT_TRUE(sound.GetMusicManager().IsPlaying(arriving)) << "and fades out the one that was arriving";
    EXPECT_NE(sound.GetMusicKey(), arriving);
}

TEST_F(SoundListening, AnEffectReplacedInItsChannelStopsAtTheFrameOfTheNewOne)
{
    WriteTone("low", 8192, 2000);
    WriteTone("high", 16384, 2000);
    Write("main.iet",
        "[seplay id=a file=low]\n[seplay id=b file=low]\n[wait time=100]\n[seplay id=a file=high]\n[stop]\n");
    StartListening();
    EXPECT_EQ(Listen(12), "");
    // The wait from 1017 ends in the frame at 1119.
    const int replaced = SampleAt(FrameTime(7));
    ExpectLevel(SampleAt(FrameTime(1)), replaced, 0.25f + 0.25f, "two low tones");
    ExpectLevel(replaced, HeardCount(), 0.5f + 0.25f, "channel a high, channel b still low");
}

TEST_F(SoundListening, AChannelGainVariableActsAtTheNextFrameUnlessAFadeRuns)
{
    WriteTone("tone", 16384, 2000);
    Write("main.iet",
        "[seplay id=plain file=tone loop=1]\n"
        "[sefadein id=faded file=tone time=340 loop=1]\n"
        "[wait time=100]\n"
        "[var name=s.segain.plain data=500]\n"
        "[var name=s.segain.faded data=250]\n"
        "[stop]\n");
    StartListening();
    EXPECT_EQ(Listen(30), "");

    // Both gains are set in the frame at 1119 (frame 7). The plain channel
    // sounds at 500 from the next frame on; the faded one follows its fade
    // (from 1034 to 1374, frame 22) and only then takes its gain.
    const auto fadeVolume = [](int frame) {
        const double u = std::min((FrameTime(frame) - FrameTime(2)) / 340.0, 1.0);
        return static_cast<std::int32_t>(1 + 999 - 999 * std::cos(u * std::numbers::pi / 2));
    };
    for (int frame = 2; frame < 30; ++frame) {
        const std::int32_t plain = frame <= 7 ? 1000 : 500;
        const std::int32_t faded = frame < 22 ? fadeVolume(frame) : 250;
        SCOPED_TRACE(testing::Message() << "frame " << frame << " plain " << plain << " faded " << faded);
        ExpectLevel(
            SampleAt(FrameTime(frame)), SampleAt(FrameTime(frame + 1)), Level(0.5f, plain) + Level(0.5f, faded), "mix");
    }
}

TEST_F(SoundListening, ALoadedGameRestartsLoopingMusicAtTheGainOfTheLastFade)
{
    WriteTone("music", 16384, 300);
    WriteTone("rain", 4096, 300);
    Write("main.iet",
        "[splay file=music]\n"
        "[sfade gain=500 time=100]\n"
        "[seplay id=rain file=rain loop=1]\n"
        "[seplay id=door file=rain loop=1]\n"
        "[sestop id=door]\n"
        "[seplay id=bell file=rain]\n"
        "[stop]\n");
    StartListening();
    Listen(3);
    CSerializer saved;
    Engine().GetSaveData().GetSoundRecords().Write(saved);
    const std::vector<std::uint8_t> bytes = saved.GetBytes();

    Write("main.iet", "[stop]\n");
    m_heard.clear();
    StartListening();
    CSerializer loaded;
    ASSERT_FALSE(loaded.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    Engine().GetSaveData().GetSoundRecords().Read(loaded);
    const CSoundRecords& records = Engine().GetSaveData().GetSoundRecords();
    ASSERT_TRUE(records.HasMusic());
    const std::string* gain = records.GetMusicBlock().FindParam("gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(*gain, "500");
    ASSERT_EQ(records.GetLoopingEffects().size(), 1u);
    EXPECT_EQ(records.GetLoopingEffects().begin()->first, "rain");

    Engine().GetSound().RestoreSounds();
    EXPECT_EQ(Listen(60), "");
    // A second of sound: the looping music (300 ms) at 500 and the looping
    // rain at full level, both going round without a gap.
    ExpectLevel(0, HeardCount(), Level(0.5f, 500) + 0.125f, "restored loops");
    CSoundTags::CEffectState door;
    EXPECT_FALSE(Engine().GetSound().FindEffect("door", door));
}

}  // namespace
}  // namespace navarel::test
