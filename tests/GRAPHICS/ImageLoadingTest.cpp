/*
 * Checks image loading and saving through the PNG and JPEG loaders. PngSuite images are compared
 * with pixel hashes from another decoder, and saved PNGs are read back with their texts. JPEG
 * colour, grey, progressive and masked decoding is checked within tolerances, and broken or
 * oversized files must fail. The PNG loader is tried before the JPEG one, and one loader's read
 * position carries over to the next, which the LoaderFiles tests pin down. Loading calls return
 * true on failure.
 */
#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "ImageTestSupport.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace navarel {
namespace {

// Fixture root taken from the NAVAREL_TEST_DATA build definition; names are appended directly, so
// the root ends with a slash.
const std::string kData = std::string(NAVAREL_TEST_DATA) + "/GRAPHICS/";

// PNG is added before JPEG; the tests on extensionless names and on read positions depend on that
// order.
std::unique_ptr<CGraphicLoaders> MakeLoaders()
{
    auto loaders = std::make_unique<CGraphicLoaders>(std::make_shared<CFileFactory>());
    loaders->AddLoader(std::make_unique<CPng>());
    loaders->AddLoader(std::make_unique<CJpg>());
    return loaders;
}

// Maps the depth column of the expected list to a pixel format: 8 and 24 map to their own formats,
// and any other value maps to 32 bits.
ISurface::PIXEL_BITS BitsFromDepth(int depth)
{
    return depth == 8 ? ISurface::PIXEL_BITS_8 : depth == 24 ? ISurface::PIXEL_BITS_24 : ISurface::PIXEL_BITS_32;
}

TEST(PngLoading, EveryPngSuiteImageMatchesAnIndependentDecoder)
{
    // Each line holds a name, width, height, depth and pixel hash in hex, separated by spaces;
    // blank lines and lines starting with # are skipped.
    std::ifstream expected(kData + "pngsuite/expected.txt");
    ASSERT_TRUE(expected.good());
    const auto loaders = MakeLoaders();
    std::string line;
    int checked = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        int width = 0;
        int height = 0;
        int depth = 0;
        std::string hash;
        fields >> name >> width >> height >> depth >> hash;
        CSurface surface;
        // ASSERT stops the whole test at the first file that fails to load, with its name in the
        // message.
        ASSERT_FALSE(loaders->LoadFile(&surface, kData + "pngsuite/" + name)) << name;
        EXPECT_EQ(surface.GetWidth(), width) << name;
        EXPECT_EQ(surface.GetHeight(), height) << name;
        EXPECT_EQ(surface.GetPixelBits(), BitsFromDepth(depth)) << name;
        // The hash column is parsed as hexadecimal and compared with the FNV-1a hash of the loaded
        // rows.
        EXPECT_EQ(std::stoull(hash, nullptr, 16), test::HashPixels(surface)) << name;
        ++checked;
    }
    // The count keeps a shortened or partly unreadable list from passing with fewer images
    // checked.
    EXPECT_EQ(checked, 60);
}

TEST(PngLoading, FormatsFollowTheColourType)
{
    struct CCase {
        const char* file;
        ISurface::PIXEL_BITS bits;
    };
    const CCase cases[] = {
        {"basn0g01.png", ISurface::PIXEL_BITS_8},
        {"basn0g16.png", ISurface::PIXEL_BITS_8},
        {"basn2c16.png", ISurface::PIXEL_BITS_24},
        {"basn3p04.png", ISurface::PIXEL_BITS_24},
        {"tbbn3p08.png", ISurface::PIXEL_BITS_32},
        {"basn4a08.png", ISurface::PIXEL_BITS_32},
        {"basn6a16.png", ISurface::PIXEL_BITS_32},
        {"tbrn2c08.png", ISurface::PIXEL_BITS_24},
    };
    const auto loaders = MakeLoaders();
    for (const CCase& c : cases) {
        CSurface surface;
        // Names starting with 't' are read with an 'f' in front, so tbbn3p08.png opens
        // ftbbn3p08.png from the fixture folder.
        const std::string path = kData + "pngsuite/" + (c.file[0] == 't' ? std::string("f") + c.file : c.file);
        ASSERT_FALSE(loaders->LoadFile(&surface, path)) << c.file;
        EXPECT_EQ(surface.GetPixelBits(), c.bits) << c.file;
    }
}

TEST(PngSaving, SavedImagesReadBackToTheSamePixelsAndTexts)
{
    test::TemporaryGameFolder folder;
    // Each pass builds a 7x5 surface in one format, saves it to memory, writes it to disk and
    // loads it again.
    for (ISurface::PIXEL_BITS bits : {ISurface::PIXEL_BITS_8, ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_32}) {
        CSurface original;
        ASSERT_FALSE(original.Init(7, 5, bits, 0));
        for (int y = 0; y < 5; ++y) {
            std::uint8_t* row = original.GetRow(y);
            // Every byte of each row up to the pitch is written, padding included, but only width
            // times bytes-per-pixel enters the hash. For y 1 and i 2 the byte is 37 + 22 = 59, and
            // larger sums wrap modulo 256 in the cast.
            for (int i = 0; i < original.GetPitch(); ++i) {
                // Colour without alpha is written as RGB and reads back with 255.
                row[i] =
                    static_cast<std::uint8_t>(bits == ISurface::PIXEL_BITS_24 && i % 4 == 3 ? 255 : y * 37 + i * 11);
            }
        }
        CPng png;
        CPngOutputBuffer out(16);  // small on purpose: the buffer must grow
        // One text value is empty, and the comparison below requires it to come back as an empty
        // string.
        ASSERT_FALSE(png.Save(&original, out, 9, {{"Title", "screenshot"}, {"Comment", ""}}));
        // Only the first out.size bytes of the grown buffer hold the file.
        folder.WriteFile("saved.png", std::string_view(reinterpret_cast<const char*>(out.data.get()), out.size));
        CSurface loaded;
        CPng reader;
        CFile file;
        // The file is opened by the same bare name the temporary folder wrote it under.
        ASSERT_FALSE(file.Open("saved.png"));
        // A fresh CPng reads the file back, so its texts can only come from the file.
        ASSERT_FALSE(reader.Load(&loaded, file));
        EXPECT_EQ(loaded.GetPixelBits(), bits);
        EXPECT_EQ(test::HashPixels(loaded), test::HashPixels(original));
        EXPECT_EQ(reader.GetTexts(), (CPng::CTextMap {{"Title", "screenshot"}, {"Comment", ""}}));
    }
}

// An expected colour in the byte order of the surfaces, blue first.
struct CJpegPixel {
    int blue;
    int green;
    int red;
};

// JPEG is lossy, so each channel may differ from the expected value by up to 3.
void ExpectNear(const std::uint8_t* pixel, CJpegPixel expected, const char* what)
{
    EXPECT_NEAR(pixel[0], expected.blue, 3) << what;
    EXPECT_NEAR(pixel[1], expected.green, 3) << what;
    EXPECT_NEAR(pixel[2], expected.red, 3) << what;
}

TEST(JpegLoading, ColourGreyAndProgressiveImages)
{
    const auto loaders = MakeLoaders();
    // The baseline and progressive files must decode to the same pixels.
    for (const char* name : {"colour.jpg", "progressive.jpg"}) {
        CSurface colour;
        ASSERT_FALSE(loaders->LoadFile(&colour, kData + "jpeg/" + name)) << name;
        // The 24-bit format still steps 4 bytes per pixel, so x 3 starts at byte 12, and the
        // fourth byte of x 20 is expected to be 255.
        EXPECT_EQ(colour.GetPixelBits(), ISurface::PIXEL_BITS_24);
        EXPECT_EQ(colour.GetWidth(), 24);
        EXPECT_EQ(colour.GetHeight(), 16);
        ExpectNear(colour.GetRow(2) + 4 * 3, {90, 40, 200}, name);
        ExpectNear(colour.GetRow(13) + 4 * 20, {30, 220, 10}, name);
        EXPECT_EQ(colour.GetRow(13)[4 * 20 + 3], 255);
    }
    CSurface grey;
    ASSERT_FALSE(loaders->LoadFile(&grey, kData + "jpeg/grey.jpg"));
    // The grey surface has one byte per pixel, so GetRow(5)[5] is the pixel at x 5.
    EXPECT_EQ(grey.GetPixelBits(), ISurface::PIXEL_BITS_8);
    EXPECT_NEAR(grey.GetRow(5)[5], 120, 2);
    CSurface cmyk;
    // A CMYK JPEG is refused.
    EXPECT_TRUE(loaders->LoadFile(&cmyk, kData + "jpeg/cmyk.jpg"));
}

TEST(JpegLoading, GreyMaskBecomesTheAlphaChannel)
{
    const std::string colour = test::ReadBinaryFile(kData + "jpeg/colour.jpg");
    const std::string grey = test::ReadBinaryFile(kData + "jpeg/grey.jpg");
    const std::string mask = test::ReadBinaryFile(kData + "jpeg/mask.jpg");
    const std::string smallMask = test::ReadBinaryFile(kData + "jpeg/mask_small.jpg");
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    CJpg jpg;
    CSurface surface;
    // Decoding the colour picture with the grey mask gives a 32-bit surface whose alpha comes from
    // the mask. In row 4 the alpha is near 0 at x 2 and near 255 at x 20, and the colour is
    // unchanged.
    ASSERT_FALSE(jpg.DecodeJpeg(&surface, bytes(colour), colour.size(), bytes(mask), mask.size()));
    EXPECT_EQ(surface.GetPixelBits(), ISurface::PIXEL_BITS_32);
    EXPECT_NEAR(surface.GetRow(4)[4 * 2 + 3], 0, 3);
    EXPECT_NEAR(surface.GetRow(4)[4 * 20 + 3], 255, 3);
    ExpectNear(surface.GetRow(2) + 4 * 3, {90, 40, 200}, "masked colour");

    // These calls are refused: a grey base picture, a colour picture used as mask, a mask of
    // another size, a one-byte buffer and a null surface. The surface from the first call is
    // reused.
    EXPECT_TRUE(jpg.DecodeJpeg(&surface, bytes(grey), grey.size(), bytes(mask), mask.size()));
    EXPECT_TRUE(jpg.DecodeJpeg(&surface, bytes(colour), colour.size(), bytes(colour), colour.size()));
    EXPECT_TRUE(jpg.DecodeJpeg(&surface, bytes(colour), colour.size(), bytes(smallMask), smallMask.size()));
    EXPECT_TRUE(jpg.DecodeJpeg(&surface, bytes(colour), 1, nullptr, 0));
    EXPECT_TRUE(jpg.DecodeJpeg(nullptr, bytes(colour), colour.size(), nullptr, 0));
}

// Each test gets a fresh temporary folder and loader set; WriteCopy copies a fixture into that
// folder under a new name.
class LoaderFiles : public ::testing::Test {
protected:
    void WriteCopy(const std::string& name, const std::string& fixture)
    {
        m_folder.WriteFile(name, test::ReadBinaryFile(kData + fixture));
    }
    test::TemporaryGameFolder m_folder;
    std::unique_ptr<CGraphicLoaders> m_loaders = MakeLoaders();
};

TEST_F(LoaderFiles, NamesWithoutExtensionAreCompletedPngFirst)
{
    WriteCopy("both.png", "pngsuite/basn2c08.png");
    WriteCopy("both.jpg", "jpeg/grey.jpg");
    WriteCopy("only.jpeg", "jpeg/grey.jpg");
    CSurface surface;
    // With both.png and both.jpg present, "both" resolves to the PNG, recognised by its 32-pixel
    // width.
    ASSERT_FALSE(m_loaders->LoadFile(&surface, "both"));
    EXPECT_EQ(surface.GetWidth(), 32);
    // With no PNG present, the .jpeg file is found and gives the 8-bit grey picture; a name with
    // no matching file fails.
    ASSERT_FALSE(m_loaders->LoadFile(&surface, "only"));
    EXPECT_EQ(surface.GetPixelBits(), ISurface::PIXEL_BITS_8);
    EXPECT_TRUE(m_loaders->LoadFile(&surface, "missing"));
}

TEST_F(LoaderFiles, ReadPositionCarriesOverBetweenLoaders)
{
    struct CCase {
        const char* name;
        const char* fixture;
        bool fails;
    };
    const CCase cases[] = {
        // The PNG loader rejects the JPEG after reading 16 bytes, and the
        // JPEG loader then reads on from there and finds no start marker.
        {"jpeg_inside.png", "jpeg/colour.jpg", true},
        // An unclaimed extension: the PNG loader runs first, at the start.
        {"png_inside.dat", "pngsuite/basn0g08.png", false},
        {"jpeg_inside.dat", "jpeg/colour.jpg", true},
        // The JPEG loader reads the whole file first.
        {"png_inside.jpg", "pngsuite/basn0g08.png", true},
        {"right.jpg", "jpeg/colour.jpg", false},
    };
    // Each case writes its own file, so no case reads another case's bytes.
    for (const CCase& c : cases) {
        WriteCopy(c.name, c.fixture);
        CSurface surface;
        EXPECT_EQ(m_loaders->LoadFile(&surface, c.name), c.fails) << c.name;
    }
}

TEST_F(LoaderFiles, BrokenAndHostileImagesFailCleanly)
{
    const std::string png = test::ReadBinaryFile(kData + "pngsuite/basn6a08.png");
    const std::string jpeg = test::ReadBinaryFile(kData + "jpeg/colour.jpg");
    // The IHDR CRC starts at byte 29: 8 signature bytes, 4 of length, 4 of type and 13 of data.
    std::string badCrc = png;
    badCrc[29] = static_cast<char>(badCrc[29] ^ 0x55);  // inside the IHDR CRC
    std::string badData = png;
    // Flipping every bit of the middle byte corrupts the file without changing its length.
    badData[png.size() / 2] = static_cast<char>(badData[png.size() / 2] ^ 0xFF);
    // Only the first two bytes of the real JPEG are kept, followed by 200 filler bytes of 0x55.
    std::string jpegGarbage = jpeg.substr(0, 2) + std::string(200, '\x55');
    const std::pair<const char*, std::string> files[] = {
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"short.png", png.substr(0, 20)},
        {"crc.png", badCrc},
        {"data.png", badData},
        {"huge.png", test::PngHeaderOnly(100000, 100000, 8, 6)},
        {"wide.png", test::PngHeaderOnly(0x7FFFFFFF, 1, 8, 6)},
        {"truncated.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"garbage.jpg", jpegGarbage},
        {"soi.jpg", jpeg.substr(0, 2)},
        {"empty.jpg", ""},
    };
    for (const auto& [name, content] : files) {
        m_folder.WriteFile(name, content);
        CSurface surface;
        EXPECT_TRUE(m_loaders->LoadFile(&surface, name)) << name;
    }
}

TEST(JpegLoading, HostileFilesFailWithoutTheirClaimedCost)
{
    // Each of these cost seconds of CPU (and the baseline one a 1 GB
    // surface) when decoded as far as libjpeg goes.
    const struct {
        const char* file;
        const char* why;
    } hostile[] = {
        {"jpeg_huge_progressive.jpg", "245 bytes claiming a 48408x4096 progressive image (found by fuzzing)"},
        {"jpeg_baseline_claims_huge.jpg", "632 bytes claiming a 16000x16000 baseline image"},
        {"jpeg_900_scans.jpg", "a 2048x2048 progressive image whose last scan repeats to 900 scans"},
    };
    const auto loaders = MakeLoaders();
    for (const auto& [file, why] : hostile) {
        CSurface surface;
        // These fixtures live under malformed, not under the GRAPHICS fixture folder.
        EXPECT_TRUE(loaders->LoadFile(&surface, std::string(NAVAREL_TEST_DATA) + "/malformed/" + file)) << why;
    }
}

}  // namespace
}  // namespace navarel
