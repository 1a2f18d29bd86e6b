/*
 * Tests CAudioRecorder, which takes interleaved stereo float frames rendered by the rig's device
 * and writes them out as a WAVE file. The tests call Render themselves and so drive time directly.
 * The order is Open, then Write for each block, then Close, and each of these returns true on
 * failure. The cases cover a repeatable two-source mix, an exact 16-bit round trip of a sample,
 * and an error reported at Open and again later.
 */
#include "SoundTestSupport.h"

#include "SOUND/CAudioRecorder.h"
#include "SOUND/CWave.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// Renders count frames of the rig's output into the recorder; true when
// writing failed.
bool Advance(CSoundRig& rig, CAudioRecorder& recorder, int count)
{
    // Two floats per frame, since the device renders stereo.
    std::vector<float> frames(static_cast<std::size_t>(count) * 2);
    rig.m_device->Render(frames.data(), count);
    return recorder.Write(frames.data(), count);
}

// Plays a tone and a resampled real file through a recorder; answers the
// recorded file's bytes.
std::string Record(CSoundRig& rig, const std::string& path)
{
    CAudioRecorder recorder(rig.m_device->GetSampleRate());
    std::string error;
    EXPECT_FALSE(recorder.Open(path, error)) << error;
    EXPECT_NE(rig.m_effects->Play("tone", true, false, 1000), 0);
    EXPECT_NE(rig.m_music->Play("bell", false, false, 500), 0);
    // 30 rounds of 800 frames give the 24000 frames checked below. In each round the output, music
    // and effects are updated before rendering.
    for (int frame = 0; frame < 30; ++frame) {
        rig.m_output->Update();
        rig.m_music->Update();
        rig.m_effects->Update();
        EXPECT_FALSE(Advance(rig, recorder, 800));
    }
    EXPECT_EQ(recorder.GetFramesWritten(), 24000u);
    EXPECT_FALSE(recorder.Close());
    return TemporaryGameFolder::ReadFile(path);
}

TEST(AudioRecorder, WritesTheMixAsAWaveFileThatComesOutTheSameEveryTime)
{
    std::string recordings[2];
    for (std::string& recording : recordings) {
        CSoundRig rig;
        rig.m_folder.WriteFile("tone.wav", Wave16(Step(10, 100, 12345), 48000, 1));
        rig.m_folder.WriteFile("bell.ogg", ReadTestData("bell.ogg"));
        recording = Record(rig, (rig.m_folder.GetPath() / "out/mix.wav").string());
        // 44 header bytes plus 24000 frames of two 16-bit channels at 4 bytes each, which is 96044
        // bytes.
        ASSERT_EQ(recording.size(), 44u + 24000u * 4u);
        // The recording is written back into the game folder so CWave can load it by name through
        // the pack file layer.
        rig.m_folder.WriteFile("mix.wav", recording);
        CWave wave;
        auto file = std::make_shared<CNavarelPackFile>();
        ASSERT_FALSE(file->Open("mix.wav"));
        ASSERT_FALSE(wave.Load(file));
        EXPECT_EQ(wave.GetSampleRate(), 48000);
        EXPECT_EQ(wave.GetChannels(), 2);
        EXPECT_EQ(wave.GetDataSize(), 24000 * 4);
    }
    // Each run uses a fresh rig with the same inputs, so the two files must match byte for byte.
    EXPECT_EQ(recordings[0], recordings[1]);
}

TEST(AudioRecorder, ASixteenBitSampleComesBackUnchanged)
{
    CSoundRig rig;
    rig.m_folder.WriteFile("tone.wav", Wave16(Step(10, 100, -12345), 48000, 1));
    const std::string path = (rig.m_folder.GetPath() / "tone-out.wav").string();
    CAudioRecorder recorder(rig.m_device->GetSampleRate());
    std::string error;
    ASSERT_FALSE(recorder.Open(path, error));
    ASSERT_NE(rig.m_effects->Play("tone", true, false, 1000), 0);
    ASSERT_FALSE(Advance(rig, recorder, 200));
    ASSERT_FALSE(recorder.Close());
    const std::string bytes = TemporaryGameFolder::ReadFile(path);
    const auto sampleAt = [&bytes](int frame, int channel) {
        // Frame f, channel c sits at byte 44 + 4f + 2c; for example, frame 10 channel 0 is at byte
        // 84. The low byte comes first, and the cast to int16 restores the sign.
        const std::size_t at = 44 + static_cast<std::size_t>(frame) * 4 + static_cast<std::size_t>(channel) * 2;
        return static_cast<std::int16_t>(
            static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    };
    EXPECT_EQ(sampleAt(9, 0), 0);
    EXPECT_EQ(sampleAt(10, 0), -12345);
    EXPECT_EQ(sampleAt(109, 1), -12345);
    EXPECT_EQ(sampleAt(110, 1), 0);
}

TEST(AudioRecorder, AFileThatCannotBeCreatedIsReported)
{
    CSoundRig rig;
    // A plain file named blocker sits where a folder is needed, so creating blocker/out.wav cannot
    // succeed.
    rig.m_folder.WriteFile("blocker", "a file, not a folder");
    CAudioRecorder recorder(rig.m_device->GetSampleRate());
    std::string error;
    EXPECT_TRUE(recorder.Open((rig.m_folder.GetPath() / "blocker/out.wav").string(), error));
    EXPECT_NE(error.find("blocker"), std::string::npos);
    // After the failed Open, Write also reports failure.
    EXPECT_TRUE(Advance(rig, recorder, 10));
    EXPECT_TRUE(recorder.Close()) << "the failed write is reported again at the end";
}

}  // namespace
}  // namespace navarel::test
