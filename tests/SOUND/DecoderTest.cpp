/*
 * Tests the sound decoders through the rig's loaders. Real WAVE and Ogg Vorbis files must decode
 * to known frame counts, and synthetic WAVE headers must load or fail as the table says. Broken
 * Vorbis data must fail without leaving anything playable. An m_a/m_b name pair must play an intro
 * followed by a loop part. Reads go through ISound::Read until it returns zero or less. Rewind
 * goes back to the start for plain sounds and to the loop part for intro/loop pairs.
 */
#include "SoundTestSupport.h"

#include "SOUND/CVorbis.h"
#include "SOUND/CWave.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// Reads the whole sound; answers the bytes delivered.
std::int64_t ReadToEnd(ISound& sound, std::vector<std::uint8_t>* bytes = nullptr)
{
    // Reads in 4096-byte chunks, and any result of zero or less, -1 included, ends the loop. The
    // total therefore counts only bytes actually delivered.
    std::vector<std::uint8_t> buffer(4096);
    std::int64_t total = 0;
    for (;;) {
        const std::int32_t got = sound.Read(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        if (got <= 0) {
            return total;
        }
        total += got;
        if (bytes != nullptr) {
            bytes->insert(bytes->end(), buffer.begin(), buffer.begin() + got);
        }
    }
}

// LoadFile returns true on failure, and nullptr stands for "did not load".
std::unique_ptr<ISound> LoadFrom(CSoundRig& rig, const std::string& name, const std::string& bytes)
{
    rig.m_folder.WriteFile(name, bytes);
    std::unique_ptr<ISound> sound;
    if (rig.m_loaders->LoadFile(sound, name)) {
        return nullptr;
    }
    return sound;
}

struct RealFile {
    const char* name;
    int channels;
    int rate;
    std::int64_t frames;
};

class RealSoundFiles : public testing::TestWithParam<RealFile> { };

TEST_P(RealSoundFiles, DecodeToTheLengthTheirMakersGive)
{
    const RealFile& file = GetParam();
    CSoundRig rig;
    std::unique_ptr<ISound> sound = LoadFrom(rig, file.name, ReadTestData(file.name));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetChannels(), file.channels);
    EXPECT_EQ(sound->GetSampleRate(), file.rate);
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    // Decoded output is 16-bit, so a frame is two bytes per channel; bell.ogg's 6151 stereo frames
    // come to 24604 bytes.
    const std::int64_t frameBytes = file.channels * 2;
    EXPECT_EQ(sound->GetDataSize(), file.frames * frameBytes);
    EXPECT_EQ(ReadToEnd(*sound), file.frames * frameBytes);
    sound->Rewind();
    EXPECT_EQ(ReadToEnd(*sound), file.frames * frameBytes) << "after Rewind";
}

INSTANTIATE_TEST_SUITE_P(Sound, RealSoundFiles,
    testing::Values(RealFile {"Front_Center.wav", 1, 48000, 68545}, RealFile {"bell.ogg", 2, 44100, 6151},
        RealFile {"dialog-information.ogg", 2, 44100, 2674}, RealFile {"alarm-clock-elapsed.ogg", 2, 48000, 294128},
        RealFile {"camera-shutter.ogg", 2, 96000, 83734}));

// The two sub-format byte strings differ only in their first byte, 1 against 3, which the cases
// label PCM and float.
const std::string kPcmSubFormat = std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
const std::string kFloatSubFormat = std::string("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
// Six 16-bit samples make 12 bytes, read back below as 1,0,2,0,... in little-endian order.
const std::string kData = Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}));
// Two channels of 16 bits give a block align of 4, and 8000 Hz times 4 gives the byte rate 32000.
// The "lying" cases break exactly these two fields.
const std::string kStereo = FormatBody(1, 2, 8000, 32000, 4, 16);

// The fmt body of the extensible form: 16 plain bytes, the extra size, valid
// bits, channel mask and the sub-format.
std::string Extensible(const std::string& subFormat)
{
    return FormatBody(0xFFFE, 2, 8000, 32000, 4, 16) + std::string("\x16\x00\x10\x00\x03\x00\x00\x00", 8) + subFormat;
}

// fails is true when the loader must refuse the bytes.
struct WaveCase {
    const char* what;
    std::string bytes;
    bool fails;
};

class WaveHeaders : public testing::TestWithParam<WaveCase> { };

// Every loadable row describes the same 2-channel 8000 Hz stream over kData, so one set of checks
// serves them all.
TEST_P(WaveHeaders, LoadOrFailClearly)
{
    const WaveCase& wave = GetParam();
    CSoundRig rig;
    std::unique_ptr<ISound> sound = LoadFrom(rig, "w.wav", wave.bytes);
    ASSERT_EQ(sound == nullptr, wave.fails) << wave.what;
    if (sound != nullptr) {
        EXPECT_EQ(sound->GetChannels(), 2);
        EXPECT_EQ(sound->GetSampleRate(), 8000);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(ReadToEnd(*sound, &bytes), 12);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}));
    }
}

// Accepted: a plain header, an 18-byte fmt, extensible PCM, and an odd-length chunk before fmt
// without a pad byte. Refused: float in either form, three channels, a byte rate or block align
// that disagrees with channels and bits, data before fmt, and lengths past the end of the file,
// including one past 2 GiB. A short or cut fmt, no data chunk, a wrong RIFF or WAVE id, and empty
// input are refused too.
INSTANTIATE_TEST_SUITE_P(Sound, WaveHeaders,
    testing::Values(WaveCase {"plain", Riff(Chunk("fmt ", kStereo) + kData), false},
        WaveCase {"18-byte fmt", Riff(Chunk("fmt ", kStereo + std::string(2, '\0')) + kData), false},
        WaveCase {"extensible PCM", Riff(Chunk("fmt ", Extensible(kPcmSubFormat)) + kData), false},
        WaveCase {"odd chunk first, no pad", Riff(Chunk("LIST", "abc") + Chunk("fmt ", kStereo) + kData), false},
        WaveCase {"extensible float", Riff(Chunk("fmt ", Extensible(kFloatSubFormat)) + kData), true},
        WaveCase {"float tag", Riff(Chunk("fmt ", FormatBody(3, 2, 8000, 64000, 8, 32)) + kData), true},
        WaveCase {"three channels", Riff(Chunk("fmt ", FormatBody(1, 3, 8000, 48000, 6, 16)) + kData), true},
        WaveCase {"lying byte rate", Riff(Chunk("fmt ", FormatBody(1, 2, 8000, 16000, 4, 16)) + kData), true},
        WaveCase {"lying block align", Riff(Chunk("fmt ", FormatBody(1, 2, 8000, 32000, 2, 16)) + kData), true},
        WaveCase {"data before fmt", Riff(kData + Chunk("fmt ", kStereo)), true},
        WaveCase {"data longer than the file", Riff(Chunk("fmt ", kStereo) + Chunk("data", Pcm16({1, 2}), 4000)), true},
        WaveCase {
            "data length past 2 GiB", Riff(Chunk("fmt ", kStereo) + Chunk("data", Pcm16({1, 2}), 0xFFFFFFF0)), true},
        WaveCase {"chunk length past the end", Riff(Chunk("LIST", "abcd", 0x7FFFFFFF) + Chunk("fmt ", kStereo) + kData),
            true},
        WaveCase {"fmt shorter than its fields", Riff(Chunk("fmt ", kStereo.substr(0, 12)) + kData), true},
        WaveCase {"cut inside fmt", Riff(Chunk("fmt ", kStereo)).substr(0, 30), true},
        WaveCase {"no data chunk", Riff(Chunk("fmt ", kStereo)), true},
        WaveCase {"not RIFF", "RIFX" + Riff(Chunk("fmt ", kStereo) + kData).substr(4), true},
        WaveCase {"not WAVE", Riff(Chunk("fmt ", kStereo) + kData).replace(8, 4, "AVI "), true},
        WaveCase {"empty", "", true}));

// For each broken input, Load reports failure, Read then returns -1, and playing the same file
// through the effects returns 0, as for a failed play.
TEST(VorbisDecoder, BrokenFilesFailAndLeaveNothingLoaded)
{
    const std::string bell = ReadTestData("bell.ogg");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the audio", bell.substr(0, bell.size() / 2)},
        {"cut in the headers", bell.substr(0, 200)},
        {"a WAVE file", Wave16(Ramp(100, 1), 8000, 1)},
        {"an Ogg page of another codec", "OggS" + std::string(60, '\0')},
        {"empty", ""},
    };
    for (const auto& broken : cases) {
        CSoundRig rig;
        rig.m_folder.WriteFile("x.ogg", broken.bytes);
        std::shared_ptr<CFile> file = std::make_shared<CNavarelPackFile>();
        ASSERT_FALSE(file->Open("x.ogg"));
        CVorbis vorbis;
        EXPECT_TRUE(vorbis.Load(file)) << broken.what;
        std::vector<std::uint8_t> buffer(64);
        EXPECT_EQ(vorbis.Read(buffer.data(), 64), -1) << broken.what;
        EXPECT_EQ(rig.m_effects->Play("x.ogg", true, false, 1000), 0) << broken.what;
    }
}

// An unloaded CWave reads 0 bytes, unlike a failed CVorbis, which reads -1.
TEST(WaveDecoder, ReadsNothingBeforeALoad)
{
    CWave wave;
    std::vector<std::uint8_t> buffer(64);
    EXPECT_EQ(wave.Read(buffer.data(), 64), 0);
}

TEST(IntroAndLoop, TheIntroContinuesWithTheLoopPartAndRewindGoesToTheLoopPart)
{
    // WAVE: 300 and 200 mono frames of 2 bytes give 600 intro and 400 loop bytes. Ogg: each file's
    // frame count times 4 stereo bytes.
    for (const std::string extension : {"wav", "ogg"}) {
        CSoundRig rig;
        std::int64_t introBytes = 0;
        std::int64_t loopBytes = 0;
        if (extension == "wav") {
            rig.m_folder.WriteFile("bgm/m_a.wav", Wave16(Ramp(300, 10), 48000, 1));
            rig.m_folder.WriteFile("bgm/m_b.wav", Wave16(Ramp(200, -10), 48000, 1));
            introBytes = 600;
            loopBytes = 400;
        } else {
            rig.m_folder.WriteFile("bgm/m_a.ogg", ReadTestData("bell.ogg"));
            rig.m_folder.WriteFile("bgm/m_b.ogg", ReadTestData("dialog-information.ogg"));
            introBytes = 6151 * 4;
            loopBytes = 2674 * 4;
        }
        std::unique_ptr<ISound> sound;
        // The name has a backslash and no extension; the loader finds m_a and its m_b partner on
        // its own.
        ASSERT_FALSE(rig.m_loaders->LoadFile(sound, "bgm\\m_a")) << extension;
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(ReadToEnd(*sound, &bytes), introBytes + loopBytes) << extension;
        if (extension == "wav") {
            // The last intro sample (300 * 10) is followed at once by the
            // first loop sample (-10).
            EXPECT_EQ(bytes[598] | (bytes[599] << 8), 3000);
            // Bytes 598 and 599 hold the last intro sample, and bytes 600 and 601 the first loop
            // sample.
            EXPECT_EQ(static_cast<std::int16_t>(bytes[600] | (bytes[601] << 8)), -10);
        }
        sound->Rewind();
        // After Rewind only the loop part plays: 400 bytes for WAVE, and 10696 for Ogg.
        EXPECT_EQ(ReadToEnd(*sound), loopBytes) << extension;
    }
}

TEST(IntroAndLoop, WithoutALoopPartTheIntroJustEnds)
{
    // m_a has no m_b, and n_b is not a sound. Both loads still succeed and play only the intro's
    // 600 bytes, so an unusable loop part does not fail the load.
    CSoundRig rig;
    rig.m_folder.WriteFile("m_a.wav", Wave16(Ramp(300, 10), 48000, 1));
    rig.m_folder.WriteFile("n_a.wav", Wave16(Ramp(300, 10), 48000, 1));
    rig.m_folder.WriteFile("n_b.wav", "not a sound");
    for (const char* name : {"m_a.wav", "n_a.wav"}) {
        std::unique_ptr<ISound> sound;
        ASSERT_FALSE(rig.m_loaders->LoadFile(sound, name));
        EXPECT_EQ(ReadToEnd(*sound), 600) << name;
    }
}

}  // namespace
}  // namespace navarel::test
