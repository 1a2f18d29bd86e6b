/*
 * Runs the built mja tool as a separate command to make and inspect .mja animation files, then
 * opens its output with the engine's CMja player to check the frames. FlatImage writes
 * single-colour PNG or JPEG inputs; the fixture's Play opens a file in the temporary game folder,
 * and FrameColour or FrameAlpha show one frame onto m_target and sample a single pixel. The tests
 * cover frame order by the number in each file name, pairing of _mask images as alpha, the info
 * listing with its broken-frame check, and the exit status and message of each error.
 */
#include "APPLICATION/CTimer.h"
#include "DISPLAY/CPoint.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CMja.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "mja/JpegEncoder.h"
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CommandResult;

CommandResult RunMjaTool(const std::string& arguments)
{
    CommandResult result = test::RunCommand(std::string(NAVAREL_MJA_TOOL) + " " + arguments);
    // Standard error is appended to standard output so expectations can search one string for any
    // message.
    result.output += result.errors;
    return result;
}

const std::uint32_t kRed = 0xFF0000;
const std::uint32_t kGreen = 0x00FF00;
const std::uint32_t kBlue = 0x0000FF;

enum class Format { Png, Jpeg };

// A flat 8x8 (or given size) picture file: colour, or grey of that value.
std::string FlatImage(Format format, std::uint32_t value, ISurface::PIXEL_BITS bits, int size = 8)
{
    CSurface surface;
    EXPECT_FALSE(surface.Init(size, size, bits, 0));
    // For an 8-bit surface the value is a grey level, so 200 gives light grey and 0 black; Init
    // and the encoders return false on success.
    surface.Fill(value);
    if (format == Format::Jpeg) {
        std::vector<std::uint8_t> jpeg;
        EXPECT_FALSE(EncodeJpeg(surface, 95, jpeg));
        return {jpeg.begin(), jpeg.end()};
    }
    CPng png;
    CPngOutputBuffer out;
    EXPECT_FALSE(png.Save(&surface, out, -1));
    return {reinterpret_cast<const char*>(out.data.get()), out.size};
}

class MjaTool : public ::testing::Test {
protected:
    // ShellQuoted makes the full temporary path reach the tool as a single argument.
    std::string Quoted(const std::string& relative) const { return test::ShellQuoted(Path(relative)); }
    std::string Path(const std::string& relative) const { return (m_game.GetPath() / relative).string(); }

    // Opens the file with the engine's player; true on failure.
    bool Play(const std::string& relative)
    {
        auto file = std::make_shared<CFile>();
        EXPECT_FALSE(file->Open(Path(relative)));
        return m_player.Open(&m_target, file, false);
    }

    // The colour of frame index, each channel rounded to 0 or 1.
    std::string FrameColour(int index)
    {
        // A frame that fails to show reads as "broken" instead of a colour.
        if (m_player.ShowFrame(index)) {
            return "broken";
        }
        // Point (3, 3) lies inside every frame made here, 8x8 or 16x16.
        const std::uint32_t pixel = m_target.GetPixel(CPoint(3, 3));
        // Thresholding at 128 absorbs JPEG rounding: a decoded channel of 254 still reads '1' and
        // one of 2 reads '0'. Characters are red, green, blue.
        const auto channel = [pixel](int shift) { return ((pixel >> shift) & 0xFF) >= 128 ? '1' : '0'; };
        return {channel(16), channel(8), channel(0)};
    }

    int FrameAlpha(int index)
    {
        EXPECT_FALSE(m_player.ShowFrame(index));
        // Alpha is the top byte of the sampled pixel.
        return static_cast<int>(m_target.GetPixel(CPoint(3, 3)) >> 24);
    }

    test::TemporaryGameFolder m_game;
    CTimer m_timer;
    CMja m_player {m_timer};
    CSurface m_target;
};

TEST_F(MjaTool, NumberedPngAndJpegFilesPlayInTheEngineInNumberOrder)
{
    m_game.WriteFile("frames/walk9.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    const std::string greenJpeg = FlatImage(Format::Jpeg, kGreen, ISurface::PIXEL_BITS_24);
    m_game.WriteFile("frames/walk10.jpg", greenJpeg);
    m_game.WriteFile("frames/walk2.png", FlatImage(Format::Png, kBlue, ISurface::PIXEL_BITS_32));
    m_game.WriteFile("frames/walk11.png", FlatImage(Format::Png, 200, ISurface::PIXEL_BITS_8));
    // Inputs are given as 9, 10, 2, 11 but play in number order: 2 blue, 9 red, 10 green, 11 grey.
    const auto created = RunMjaTool("create --fps=12 -o " + Quoted("out/walk.mja") + " " + Quoted("frames/walk9.png") +
        " " + Quoted("frames/walk10.jpg") + " " + Quoted("frames/walk2.png") + " " + Quoted("frames/walk11.png"));
    ASSERT_EQ(created.status, 0) << created.output;
    EXPECT_EQ(created.output, "wrote 4 frames to " + Path("out/walk.mja") + "\n");

    ASSERT_FALSE(Play("out/walk.mja"));
    EXPECT_EQ(m_player.GetFramesPerSecond(), 12U);
    EXPECT_FALSE(m_player.HasMasks());
    ASSERT_EQ(m_player.GetFrames().size(), 4U);
    EXPECT_EQ(FrameColour(0), "001");
    EXPECT_EQ(FrameColour(1), "100");
    EXPECT_EQ(FrameColour(2), "010");
    // Grey 200 is at least 128 in every channel, so it reads "111".
    EXPECT_EQ(FrameColour(3), "111") << "a grey frame becomes a colour one";
    // Without masks the player shows into a 24-bit target; masked files below give 32 bits.
    EXPECT_EQ(m_target.GetPixelBits(), ISurface::PIXEL_BITS_24);
    // A colour JPEG is kept byte for byte.
    const std::string written = test::TemporaryGameFolder::ReadFile(Path("out/walk.mja"));
    // Frame 2 is walk10.jpg; its offset and jpegLength locate it in the written file.
    EXPECT_EQ(m_player.GetFrames()[2].jpegLength, greenJpeg.size());
    EXPECT_EQ(written.substr(m_player.GetFrames()[2].offset, greenJpeg.size()), greenJpeg);
}

TEST_F(MjaTool, GreyMasksBesideTheFramesBecomeTheirAlpha)
{
    m_game.WriteFile("a1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("a1_mask.png", FlatImage(Format::Png, 0, ISurface::PIXEL_BITS_8));
    m_game.WriteFile("a2.jpg", FlatImage(Format::Jpeg, kGreen, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("a2_mask.jpg", FlatImage(Format::Jpeg, 255, ISurface::PIXEL_BITS_8));
    // Arguments are out of order; each _mask file pairs with the frame of the same name and
    // number, so a1 plays first and a2 second.
    const auto created = RunMjaTool("create --fps=5 --quality=100 -o " + Quoted("a.mja") + " " + Quoted("a2.jpg") +
        " " + Quoted("a2_mask.jpg") + " " + Quoted("a1_mask.png") + " " + Quoted("a1.png"));
    ASSERT_EQ(created.status, 0) << created.output;
    ASSERT_FALSE(Play("a.mja"));
    EXPECT_TRUE(m_player.HasMasks());
    ASSERT_EQ(m_player.GetFrames().size(), 2U);
    EXPECT_EQ(FrameColour(0), "100");
    EXPECT_EQ(m_target.GetPixelBits(), ISurface::PIXEL_BITS_32);
    // A tolerance of 2 lets the stored alpha differ slightly from the mask's 0 or 255.
    EXPECT_NEAR(FrameAlpha(0), 0, 2);
    EXPECT_EQ(FrameColour(1), "010");
    EXPECT_NEAR(FrameAlpha(1), 255, 2);
}

TEST_F(MjaTool, InfoListsTheFramesAsThePlayerReadsThem)
{
    m_game.WriteFile("b1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24, 16));
    m_game.WriteFile("b1_mask.png", FlatImage(Format::Png, 90, ISurface::PIXEL_BITS_8, 16));
    ASSERT_EQ(RunMjaTool("create --fps=30 -o " + Quoted("b.mja") + " " + Quoted("b1.png") + " " + Quoted("b1_mask.png"))
                  .status,
        0);
    ASSERT_FALSE(Play("b.mja"));
    const CMja::CFrame frame = m_player.GetFrames().at(0);
    const auto info = RunMjaTool("info " + Quoted("b.mja"));
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_EQ(info.output,
        Path("b.mja") + ": 1 frames, 30 frames per second, with masks\n0\toffset 12\tjpeg " +
            std::to_string(frame.jpegLength) + "\tmask " + std::to_string(frame.maskLength) + "\t16x16\n");

    // A frame that does not decode is listed as broken and fails the check.
    std::string broken = test::TemporaryGameFolder::ReadFile(Path("b.mja"));
    // Zeroing the first byte of the frame data leaves the file's layout intact but stops that
    // picture decoding.
    broken[frame.offset] = 0;
    m_game.WriteFile("broken.mja", broken);
    const auto checked = RunMjaTool("info " + Quoted("broken.mja"));
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.output.find("\tbroken\n"), std::string::npos) << checked.output;
}

TEST_F(MjaTool, ErrorsExitWithAMessage)
{
    m_game.WriteFile("c1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("c2.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("c1_mask.png", FlatImage(Format::Png, 0, ISurface::PIXEL_BITS_8));
    m_game.WriteFile("colour_mask1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("colour1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("colour1_mask.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("small1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("small1_mask.png", FlatImage(Format::Png, 0, ISurface::PIXEL_BITS_8, 4));
    m_game.WriteFile("text3.png", "not a picture");
    m_game.WriteFile("again01.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("again1.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("nonumber.png", FlatImage(Format::Png, kRed, ISurface::PIXEL_BITS_24));
    m_game.WriteFile("fake.mja", "MJA\x00\x0a");
    const std::string out = " -o " + Quoted("out.mja") + " ";
    struct CCase {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 2 marks bad command lines and 1 bad inputs. For example, again01 and again1 both
    // carry frame number 1, and small1_mask is 4x4 beside an 8x8 frame.
    const CCase cases[] = {
        {"", 2, "no command"},
        {"make x", 2, "unknown command make"},
        {"create -o " + Quoted("out.mja") + " " + Quoted("c1.png"), 2, "create needs --fps"},
        {"create --fps=ten" + out + Quoted("c2.png"), 2, "bad frame rate ten"},
        {"create --fps=10 --quality=0" + out + Quoted("c2.png"), 2, "bad quality 0"},
        {"create --fps=10" + out + Quoted("c1.png") + " " + Quoted("c1_mask.png") + " " + Quoted("c2.png"), 1,
            "either every frame has a mask or none has"},
        {"create --fps=10" + out + Quoted("c1_mask.png"), 1, "has no frame"},
        {"create --fps=10" + out + Quoted("colour1.png") + " " + Quoted("colour1_mask.png"), 1, "is not a grey image"},
        {"create --fps=10" + out + Quoted("small1.png") + " " + Quoted("small1_mask.png"), 1, "is not the size of"},
        {"create --fps=10" + out + Quoted("text3.png"), 1, "is neither a PNG nor a JPEG image"},
        {"create --fps=10" + out + Quoted("missing4.png"), 1, "cannot open"},
        {"create --fps=10" + out + Quoted("again01.png") + " " + Quoted("again1.png"), 1, "the same frame number"},
        {"create --fps=10" + out + Quoted("nonumber.png"), 1, "has no frame number"},
        {"info " + Quoted("fake.mja"), 1, "is not a playable .mja file"},
        {"info " + Quoted("missing.mja"), 1, "cannot open"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto result = RunMjaTool(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    // Every case fails, and none may leave out.mja behind, including those whose inputs open
    // before the error.
    EXPECT_FALSE(std::filesystem::exists(Path("out.mja"))) << "no failed run writes a file";
}

}  // namespace
}  // namespace navarel
