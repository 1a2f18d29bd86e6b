/*
 * Checks the MJA movie player against files built in memory. Each file has an 8-byte header of
 * "MJA", a flag byte and a little-endian frame rate, then length-prefixed JPEG records, with a
 * grey mask record after each frame when the mask flag is set. A virtual clock drives timing:
 * Update draws the frame due at the current time into the target surface, and ShowFrame draws a
 * chosen frame. Open and ShowFrame return true on failure, and every refused file must leave the
 * player with no frames.
 */
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "DISPLAY/CPoint.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CMja.h"
#include "GRAPHICS/CSurface.h"
#include "mja/JpegEncoder.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

// Little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
std::string Le32(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
        static_cast<char>(value >> 24)};
}

// A flat 8x8 JPEG: colour (blue, green, red) or, with grey, a one-component
// picture of that value.
std::string FlatJpeg(std::uint32_t bgr, bool grey = false)
{
    // EXPECT rather than ASSERT because the helper returns a value; a failed init or encode is
    // reported and the test goes on.
    CSurface surface;
    EXPECT_FALSE(surface.Init(8, 8, grey ? ISurface::PIXEL_BITS_8 : ISurface::PIXEL_BITS_24, 0));
    surface.Fill(bgr);
    std::vector<std::uint8_t> jpeg;
    EXPECT_FALSE(EncodeJpeg(surface, 95, jpeg));
    return {jpeg.begin(), jpeg.end()};
}

std::string Header(std::uint8_t flags, std::uint32_t framesPerSecond)
{
    // The header is always 8 bytes, which the frame offset check counts on.
    return std::string("MJA") + static_cast<char>(flags) + Le32(framesPerSecond);
}

std::string Record(const std::string& data)
{
    return Le32(static_cast<std::uint32_t>(data.size())) + data;
}

// Values given to Fill as 0xRRGGBB; Shown prints red, green and blue, so kRed shows as "100".
const std::uint32_t kRed = 0xFF0000;
const std::uint32_t kGreen = 0x00FF00;
const std::uint32_t kBlue = 0x0000FF;

class Mja : public ::testing::Test {
protected:
    // The timer takes ownership of the virtual source, and clock keeps a raw pointer to it so the
    // fixture can advance time later.
    static std::unique_ptr<CTimer> MakeTimer(CVirtualTimeSource*& clock)
    {
        auto source = std::make_unique<CVirtualTimeSource>();
        clock = source.get();
        return std::make_unique<CTimer>(std::move(source));
    }

    void SetTime(std::uint32_t milliseconds)
    {
        // One millisecond is taken as 1024 ticks, so 100 ms is 102400. The clock advances by the
        // difference from its current ticks, so times must not go backwards within a test.
        const std::uint64_t target = std::uint64_t {milliseconds} << 10;
        m_clock->Advance(static_cast<std::uint32_t>(target - m_clock->GetTicks()));
    }

    // Writes the bytes to a file and opens the player on it; true on failure.
    bool Open(const std::string& bytes, bool loop = false)
    {
        const auto path = m_folder.WriteFile("movie.mja", bytes);
        auto file = std::make_shared<CFile>();
        EXPECT_FALSE(file->Open(path.string()));
        return m_player.Open(&m_target, file, loop);
    }

    std::string ThreeColours(std::uint32_t framesPerSecond)
    {
        return Header(0, framesPerSecond) + Record(FlatJpeg(kRed)) + Record(FlatJpeg(kGreen)) + Record(FlatJpeg(kBlue));
    }

    // The colour the target shows, each channel rounded to 0 or 255, or
    // "none".
    std::string Shown()
    {
        const std::uint32_t pixel = m_target.GetPixel(CPoint(4, 4));
        // An untouched target reads 0xFFFFFFFF at width 0, which tells a never-drawn target apart.
        if (pixel == 0xFFFFFFFF && m_target.GetWidth() == 0) {
            return "none";
        }
        // The threshold of 128 absorbs JPEG error; a red channel of 250 still prints 1.
        const auto channel = [pixel](int shift) { return ((pixel >> shift) & 0xFF) >= 128 ? '1' : '0'; };
        return {channel(16), channel(8), channel(0)};
    }

    std::string ShownAt(std::uint32_t milliseconds)
    {
        SetTime(milliseconds);
        m_player.Update();
        return Shown();
    }

    // Declaration order matters: m_clock must exist before m_timer's initializer writes it, and
    // m_timer before m_player, which is built on it.
    test::TemporaryGameFolder m_folder;
    CVirtualTimeSource* m_clock = nullptr;
    std::unique_ptr<CTimer> m_timer = MakeTimer(m_clock);
    CMja m_player {*m_timer};
    CSurface m_target;
};

TEST_F(Mja, PlaysAtItsFrameRateAndStopsOnTheLastFrame)
{
    ASSERT_FALSE(Open(ThreeColours(10)));
    EXPECT_EQ(m_player.GetFrames().size(), 3U);
    EXPECT_FALSE(m_player.HasMasks());
    EXPECT_EQ(Shown(), "100") << "Open shows the first frame";
    EXPECT_EQ(m_target.GetPixelBits(), ISurface::PIXEL_BITS_24);
    // The clock may read 0 at the first update.
    EXPECT_EQ(ShownAt(0), "100");
    // At 10 frames per second each frame lasts 100 ms, so 99 still shows the first frame and 100
    // the second.
    EXPECT_EQ(ShownAt(99), "100");
    EXPECT_EQ(ShownAt(100), "010");
    EXPECT_EQ(ShownAt(199), "010");
    EXPECT_TRUE(m_player.IsPlaying());
    // The third frame is the last, so reaching it ends playback.
    EXPECT_EQ(ShownAt(200), "001");
    EXPECT_FALSE(m_player.IsPlaying());
    // Blacking the target shows whether Update draws again.
    m_target.Fill(0);
    EXPECT_EQ(ShownAt(250), "000") << "a stopped player draws nothing more";
}

TEST_F(Mja, LoopStartsAgainAfterTheLastFrame)
{
    ASSERT_FALSE(Open(ThreeColours(10), true));
    EXPECT_EQ(ShownAt(1000), "100");
    EXPECT_EQ(ShownAt(1100), "010");
    EXPECT_EQ(ShownAt(1234), "001");
    EXPECT_EQ(ShownAt(1250), "100");
    EXPECT_EQ(ShownAt(1340), "010");
    EXPECT_TRUE(m_player.IsPlaying());
}

TEST_F(Mja, MasksBecomeTheAlphaOfTheFrames)
{
    // With the mask flag each frame is followed by its mask, so four records give two frames.
    const std::string bytes = Header(CMja::kFlagMasks, 10) + Record(FlatJpeg(kRed)) + Record(FlatJpeg(0, true)) +
        Record(FlatJpeg(kGreen)) + Record(FlatJpeg(255, true));
    ASSERT_FALSE(Open(bytes));
    EXPECT_TRUE(m_player.HasMasks());
    ASSERT_EQ(m_player.GetFrames().size(), 2U);
    // A frame offset points at its JPEG bytes past the length field. Here that is 8 header bytes,
    // the red record and the mask record each with a 4-byte length, then the green frame's own
    // 4-byte length.
    EXPECT_EQ(m_player.GetFrames()[1].offset, 8 + 4 + FlatJpeg(kRed).size() + 4 + FlatJpeg(0, true).size() + 4);
    EXPECT_EQ(m_target.GetPixelBits(), ISurface::PIXEL_BITS_32);
    EXPECT_EQ(Shown(), "100");
    // The top byte of the pixel is alpha taken from the mask: near 0 for the first frame and near
    // 255 for the second.
    EXPECT_NEAR(static_cast<int>(m_target.GetPixel(CPoint(4, 4)) >> 24), 0, 2);
    EXPECT_EQ(ShownAt(0), "100");
    EXPECT_EQ(ShownAt(100), "010");
    EXPECT_NEAR(static_cast<int>(m_target.GetPixel(CPoint(4, 4)) >> 24), 255, 2);
}

TEST_F(Mja, ZeroFramesPerSecondShowsTheFirstFrameAsAStill)
{
    ASSERT_FALSE(Open(ThreeColours(0)));
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(Shown(), "100");
    m_target.Fill(0);
    // A still is never redrawn by Update, so the blacked target stays black.
    EXPECT_EQ(ShownAt(5000), "000");
}

TEST_F(Mja, AHugeFrameRateReachesTheLastFrameAtOnce)
{
    ASSERT_FALSE(Open(ThreeColours(0xFFFFFFFF)));
    EXPECT_EQ(ShownAt(0), "100");
    // With a frame rate of 0xFFFFFFFF, the last frame is already showing at 4000000 ms.
    EXPECT_EQ(ShownAt(4000000), "001");
}

TEST_F(Mja, BrokenFilesAreRefused)
{
    const std::string red = FlatJpeg(kRed);
    const std::string mask = FlatJpeg(255, true);
    struct CCase {
        const char* name;
        std::string bytes;
    };
    // "a frame of gigabytes" claims 0xFFFFFFF0 bytes, and "a cut length" ends with only two of a
    // length field's four bytes.
    const CCase cases[] = {
        {"empty", ""},
        {"another signature", "MJB" + Header(0, 10).substr(3) + Record(red)},
        {"shorter than its header", Header(0, 10).substr(0, 7)},
        {"no frames", Header(0, 10)},
        {"a frame past the end", Header(0, 10) + Record(red) + Le32(1000) + red},
        {"a frame of gigabytes", Header(0, 10) + Le32(0xFFFFFFF0) + red},
        {"a cut length", Header(0, 10) + Record(red) + std::string("\x10\x00", 2)},
        {"a mask past the end", Header(CMja::kFlagMasks, 10) + Record(red) + Le32(100000) + mask},
        {"a mask missing", Header(CMja::kFlagMasks, 10) + Record(red)},
    };
    // The same player is reused for every case, so each failed Open must leave it empty, with
    // Update doing nothing and ShowFrame failing.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Open(c.bytes));
        EXPECT_TRUE(m_player.GetFrames().empty());
        EXPECT_FALSE(m_player.IsPlaying());
        m_player.Update();
        EXPECT_TRUE(m_player.ShowFrame(0));
    }
    // No case ever drew, so the target is still untouched.
    EXPECT_EQ(Shown(), "none");
}

TEST_F(Mja, AFrameThatDoesNotDecodeLeavesThePlayerWorking)
{
    ASSERT_FALSE(Open(Header(0, 10) + Record(FlatJpeg(kRed)) + Record("not a picture") + Record(FlatJpeg(kBlue))));
    EXPECT_EQ(Shown(), "100");
    // A frame that fails to decode fails only itself; later frames still show, and indices 3 and
    // -1 are out of range.
    EXPECT_TRUE(m_player.ShowFrame(1));
    EXPECT_FALSE(m_player.ShowFrame(2));
    EXPECT_EQ(Shown(), "001");
    EXPECT_TRUE(m_player.ShowFrame(3));
    EXPECT_TRUE(m_player.ShowFrame(-1));
}

// Found by fuzzing: the mask of the only frame claims 15640x19786 pixels in
// a few hundred bytes. It is refused from its header, before any decoding.
TEST_F(Mja, AMaskClaimingAnotherSizeIsRefusedFromItsHeader)
{
    const std::string bytes =
        test::TemporaryGameFolder::ReadFile(NAVAREL_TEST_DATA "/malformed/mja_mask_claims_huge_size.mja");
    ASSERT_FALSE(bytes.empty());
    // Open accepts the file, but drawing its frame fails and the target is left untouched.
    ASSERT_FALSE(Open(bytes));
    EXPECT_TRUE(m_player.HasMasks());
    EXPECT_TRUE(m_player.ShowFrame(0));
    EXPECT_EQ(Shown(), "none");
}

}  // namespace
}  // namespace navarel
