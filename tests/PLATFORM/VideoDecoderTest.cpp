#include "PLATFORM/CMemoryVideoInput.h"
#include "PLATFORM/IVideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace navarel::platform {
namespace {

constexpr int kSoundRate = 48000;

std::vector<std::uint8_t> ReadTestFile(const std::string& name)
{
    std::ifstream in(std::string(NAVAREL_TEST_DATA) + "/video/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a file decodes to.
struct CDecoded {
    bool opened = false;
    std::string error;
    CVideoInfo info;
    std::vector<CVideoPicture> pictures;
    std::size_t soundFrames = 0;
    bool ended = false;
};

CDecoded DecodeAll(const std::vector<std::uint8_t>& bytes)
{
    CDecoded result;
    std::unique_ptr<IVideoDecoder> decoder = CreateVideoDecoder();
    if (decoder->Open(std::make_unique<CMemoryVideoInput>(bytes), kSoundRate, result.error))
        return result;
    result.opened = true;
    result.info = decoder->GetInfo();
    std::vector<float> sound;
    // Far more steps than any test file needs: a decoder that never ends
    // fails the test instead of hanging it.
    for (int step = 0; step < 100000; ++step) {
        CVideoPicture picture;
        const IVideoDecoder::Output output = decoder->DecodeNext(picture, sound, result.error);
        if (output == IVideoDecoder::Output::Picture)
            result.pictures.push_back(std::move(picture));
        if (output == IVideoDecoder::Output::End || output == IVideoDecoder::Output::Error) {
            result.ended = output == IVideoDecoder::Output::End;
            break;
        }
    }
    result.soundFrames = sound.size() / 2;
    return result;
}

// The blue, green and red of a picture's centre pixel.
std::uint32_t CentreColour(const CVideoPicture& picture)
{
    const std::size_t offset = (static_cast<std::size_t>(picture.height / 2) * static_cast<std::size_t>(picture.width) +
                                   static_cast<std::size_t>(picture.width / 2)) *
        4;
    return picture.pixels[offset] | picture.pixels[offset + 1] << 8 | picture.pixels[offset + 2] << 16;
}

// The test videos are 64x48 and one second long with a 440 Hz tone; picture
// n has red = step * n, green 128 and blue 255 - step * n, so the picture
// shown at a time can be told from its colour.
struct CFormatCase {
    const char* file;
    int pictures;
    int redStep;
};

class VideoDecoderFormats : public ::testing::TestWithParam<CFormatCase> { };

TEST_P(VideoDecoderFormats, PlaysEveryPictureAndTheSoundToTheEnd)
{
    const CFormatCase& format = GetParam();
    const CDecoded decoded = DecodeAll(ReadTestFile(format.file));
    ASSERT_TRUE(decoded.opened) << decoded.error;
    EXPECT_EQ(decoded.info.width, 64);
    EXPECT_EQ(decoded.info.height, 48);
    EXPECT_TRUE(decoded.info.hasSound);
    EXPECT_EQ(decoded.info.frameDurationMs, 1000 / format.pictures);
    EXPECT_TRUE(decoded.ended) << decoded.error;
    ASSERT_EQ(decoded.pictures.size(), static_cast<std::size_t>(format.pictures));
    for (std::size_t n = 0; n < decoded.pictures.size(); ++n) {
        const CVideoPicture& picture = decoded.pictures[n];
        EXPECT_EQ(picture.timeMs, static_cast<std::int64_t>(n) * 1000 / format.pictures) << "picture " << n;
        ASSERT_EQ(picture.pixels.size(), 64u * 48u * 4u);
        const std::uint32_t colour = CentreColour(picture);
        const int red = static_cast<int>(colour >> 16 & 0xFF);
        const int green = static_cast<int>(colour >> 8 & 0xFF);
        const int blue = static_cast<int>(colour & 0xFF);
        const int expectedRed = format.redStep * static_cast<int>(n);
        // Lossy codecs and the colour conversion move flat colours a little.
        EXPECT_NEAR(red, expectedRed, 12) << "picture " << n;
        EXPECT_NEAR(green, 128, 12) << "picture " << n;
        EXPECT_NEAR(blue, 255 - expectedRed, 12) << "picture " << n;
        EXPECT_EQ(picture.pixels[3], 255);
    }
    // One second of sound, give or take the codec's padding.
    EXPECT_NEAR(static_cast<double>(decoded.soundFrames), kSoundRate, kSoundRate * 0.05);
}

INSTANTIATE_TEST_SUITE_P(CommonFormats, VideoDecoderFormats,
    ::testing::Values(CFormatCase {"h264_aac.mp4", 10, 25}, CFormatCase {"vp9_opus.webm", 10, 25},
        CFormatCase {"vp9_vorbis.webm", 10, 25}, CFormatCase {"theora_vorbis.ogv", 10, 25},
        CFormatCase {"mpeg1_mp2.mpg", 25, 10}),
    [](const ::testing::TestParamInfo<CFormatCase>& info) {
        std::string name = info.param.file;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

TEST(VideoDecoder, RefusesBytesThatAreNoVideo)
{
    const std::string text = "this is a scenario, not a video\n";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const CDecoded decoded = DecodeAll(bytes);
    EXPECT_FALSE(decoded.opened);
    EXPECT_FALSE(decoded.error.empty());
}

TEST(VideoDecoder, RefusesAFileWithoutVideo)
{
    // The sound stream of the test video alone.
    const CDecoded decoded = DecodeAll(ReadTestFile("sound_only.ogg"));
    EXPECT_FALSE(decoded.opened);
    EXPECT_NE(decoded.error.find("video"), std::string::npos) << decoded.error;
}

TEST(VideoDecoder, RefusesAnAbsurdPictureSize)
{
    // A VP9 picture of 8200x16 pixels: wider than any video is allowed to be.
    const CDecoded decoded = DecodeAll(ReadTestFile("vp9_8200x16.webm"));
    EXPECT_FALSE(decoded.opened);
    EXPECT_NE(decoded.error.find("8200x16"), std::string::npos) << decoded.error;
}

TEST(VideoDecoder, ATruncatedFileEndsWithWhatItHas)
{
    for (const char* file : {"h264_aac.mp4", "vp9_opus.webm", "theora_vorbis.ogv", "mpeg1_mp2.mpg"}) {
        std::vector<std::uint8_t> bytes = ReadTestFile(file);
        const CDecoded whole = DecodeAll(bytes);
        bytes.resize(bytes.size() / 2);
        const CDecoded decoded = DecodeAll(bytes);
        // An MP4 may keep its index at the end, so a cut one need not open
        // at all; the others open and end early.
        if (!decoded.opened)
            continue;
        EXPECT_TRUE(decoded.ended) << file << ": " << decoded.error;
        EXPECT_TRUE(decoded.pictures.size() < whole.pictures.size() || decoded.soundFrames < whole.soundFrames)
            << file;
    }
}

TEST(VideoDecoder, ACorruptFileEndsCleanly)
{
    std::vector<std::uint8_t> bytes = ReadTestFile("vp9_opus.webm");
    // Scramble the middle of the file, where the packets are.
    std::uint32_t state = 12345;
    for (std::size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<std::uint8_t>(state >> 16);
    }
    const CDecoded decoded = DecodeAll(bytes);
    if (decoded.opened)
        EXPECT_LE(decoded.pictures.size(), 10u);
}

}  // namespace
}  // namespace navarel::platform
