/*
 * Checks rendered-font files end to end: CRenderedFontWriter builds files into CMemoryFiles, and
 * CRenderedFont selects them by face and size and hands out glyphs. CRenderedFontFile maps codes
 * to table entries and narrows reads to one glyph. Across these calls false means success and true
 * means failure, as the ASSERT_FALSE and EXPECT_TRUE checks show. Cases cover every file version,
 * header metrics, blank cells for spaces, damaged files and the bounds of a glyph window.
 */
#include "TextTestSupport.h"

#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "TEXT/CRenderedFont.h"
#include "TEXT/CRenderedFontFile.h"
#include "font/CRenderedFontWriter.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

using test::CMemoryFiles;

TEST(RenderedFontFile, EntryOfACodeFollowsTheRangesOfItsVersion)
{
    struct CCase {
        std::int32_t version;
        bool utf8;
        std::uint16_t code;
        std::int64_t entry;
    };
    // An entry of -1 means the code has none. Version 0 numbers 0x21 to 0x7E from 0 and continues
    // at 0xA1 with 94; version 3 keeps entry 0 for code 0, so 'A' moves up by one. In UTF-8, codes
    // from 0x80 follow the 94 one-byte entries: 0xD7FF is 1 + 94 + 55167, 0xD800 has none, and
    // 0xE000 takes the very next entry, 55168, so the surrogate range uses no entries.
    const CCase cases[] = {
        {0, false, 0x21, 0},
        {0, false, 0x7E, 93},
        {0, false, 0xA1, 94},
        {0, false, 0x8140, -1},
        {0, false, 0x8141, 157},
        {0, false, 0xE040, 157 + 7868},
        {0, false, 0xF9FC, 94 + 63 + 7868 + 2661 + 2493 - 1},
        {0, false, 0xFA40, -1},
        {1, false, 0x8140, 157},
        {1, false, 0x829F, 157 + (0x829F - 0x8140)},
        {1, false, 0x20, -1},
        {3, false, 0, 0},
        {3, false, 0x41, 1 + 0x41 - 0x21},
        {3, false, 0x8140, 158},
        {3, true, 0x41, 1 + 0x41 - 0x21},
        {3, true, 0x3042, 1 + 94 + (0x3042 - 0x80)},
        {3, true, 0xD7FF, 1 + 94 + 55167},
        {3, true, 0xD800, -1},
        {3, true, 0xE000, 1 + 94 + 55168},
        {3, true, 0x7F, -1},
        {2, false, 0x41, -1},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(CRenderedFontFile::FindEntry(c.version, c.utf8, c.code), c.entry)
            << c.version << " " << c.utf8 << " " << std::hex << c.code;
    }
    EXPECT_EQ(CRenderedFontFile::CountEntries(1, false), 13180);
    EXPECT_EQ(CRenderedFontFile::CountEntries(3, true), 63455);
}

// A w x h glyph image whose pixel (x, y) is seed + x + 10 y.
std::shared_ptr<CSurface> MakeGlyphImage(int w, int h, int seed, bool color)
{
    auto surface = std::make_shared<CSurface>();
    // The surface has 8 bits per pixel for coverage and 32 for colour; in colour images the
    // pattern value goes into the first byte of each pixel, with fixed bytes after it.
    EXPECT_FALSE(surface->Init(w, h, color ? ISurface::PIXEL_BITS_32 : ISurface::PIXEL_BITS_8, 0));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int x = 0; x < w; ++x) {
            // The cast wraps to a byte; the seeds used here keep every value below 256.
            const auto value = static_cast<std::uint8_t>(seed + x + 10 * y);
            if (color) {
                row[x * 4 + 0] = value;
                row[x * 4 + 1] = 0x20;
                row[x * 4 + 2] = 0x40;
                row[x * 4 + 3] = 0xFF;
            } else {
                row[x] = value;
            }
        }
    }
    return surface;
}

class RenderedFontTest : public ::testing::Test {
protected:
    // Every font reads from the same in-memory files, so files Put earlier are visible to fonts
    // made later.
    CRenderedFont MakeFont() { return CRenderedFont(std::make_shared<CPng>(), m_files); }
    void Put(const std::string& name, const CRenderedFontWriter& writer) { m_files->Put(name, writer.Build()); }

    std::shared_ptr<CMemoryFiles> m_files = std::make_shared<CMemoryFiles>();
};

TEST_F(RenderedFontTest, EveryVersionServesItsGlyphs)
{
    struct CCase {
        const char* face;
        const char* tag;
        bool utf8;
        std::int32_t charset;
        std::uint16_t japanese;  // あ in the charset's numbering
        bool color;
    };
    const CCase cases[] = {
        {"Version0", "rft0", false, 0, 0x82A0, false},
        {"Version1", "rft1", false, 0, 0x82A0, false},
        {"Version2", "rft2", false, 0, 0x82A0, true},
        {"Version3Sjis", "rft3", false, 0, 0x82A0, false},
        {"Version3Utf8", "rft3", true, 2, 0x3042, false},
        {"Version3Color", "rft3", true, 2, 0x3042, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.face);
        CRenderedFontWriter writer(c.tag, c.utf8);
        // The four numbers come back as strikeout size and position, then underline size and
        // position, as the version 3 metrics test shows.
        writer.SetHeader(MakeRenderedFontHeader(c.utf8, 2, 9, 1, 20, c.color));
        ASSERT_FALSE(writer.AddGlyphSurface('A', *MakeGlyphImage(3, 5, 10, c.color)));
        ASSERT_FALSE(writer.AddGlyphSurface(c.japanese, *MakeGlyphImage(6, 7, 100, c.color)));
        // Select with this face and size 12 finds the file named face_12.rft.
        Put(std::string(c.face) + "_12.rft", writer);

        CRenderedFont font = MakeFont();
        // Charset 2 lets the UTF-8 cases look up 0x3042; the other cases use 0.
        font.SetCharset(c.charset);
        ASSERT_FALSE(font.Select(c.face, 128, 12, false, false));
        EXPECT_EQ(font.GetSize(), 12);
        EXPECT_EQ(font.IsColor(), c.color);
        CGlyph glyph;
        ASSERT_FALSE(font.GetGlyph(c.japanese, glyph));
        EXPECT_EQ(glyph.cellWidth, 6);
        EXPECT_EQ(glyph.cellHeight, 7);
        EXPECT_EQ(glyph.pixelWidth, 6);
        EXPECT_EQ(glyph.xOffset, 0);
        EXPECT_EQ(glyph.bytesPerPixel, c.color ? 4 : 1);
        EXPECT_EQ(glyph.pitch, c.color ? 24 : 6);
        // Pixel (3, 2) of the seed-100 image: 100 + 3 + 10 × 2 = 123, read from the pixel's first
        // byte whether it has one byte or four.
        EXPECT_EQ(glyph.pixels[2 * glyph.pitch + 3 * glyph.bytesPerPixel], 100 + 3 + 20);
        ASSERT_FALSE(font.GetGlyph('A', glyph));
        EXPECT_EQ(glyph.cellWidth, 3);
        // Pixel (2, 4) of the seed-10 image: 10 + 2 + 40 = 52.
        EXPECT_EQ(glyph.pixels[4 * glyph.pitch + 2 * glyph.bytesPerPixel], 10 + 2 + 40);
    }
}

TEST_F(RenderedFontTest, HeaderOfVersion3GivesBandMetrics)
{
    CRenderedFontWriter writer("rft3", false);
    writer.SetHeader(MakeRenderedFontHeader(false, 2, 9, 1, 20, false));
    ASSERT_FALSE(writer.AddGlyphSurface('A', *MakeGlyphImage(3, 5, 0, false)));
    Put("Metrics_24.rft", writer);
    CRenderedFont font = MakeFont();
    ASSERT_FALSE(font.Select("Metrics", 128, 24, false, false));
    EXPECT_EQ(font.GetStrikeoutSize(), 2);
    EXPECT_EQ(font.GetStrikeoutPosition(), 9);
    EXPECT_EQ(font.GetUnderlineSize(), 1);
    EXPECT_EQ(font.GetUnderlinePosition(), 20);
}

TEST_F(RenderedFontTest, SpacesWithoutAGlyphGetABlankCell)
{
    CRenderedFontWriter writer("rft1", false);
    ASSERT_FALSE(writer.AddGlyphSurface('A', *MakeGlyphImage(3, 5, 0, false)));
    Put("Spaces_13.rft", writer);
    CRenderedFont font = MakeFont();
    ASSERT_FALSE(font.Select("Spaces", 128, 13, false, false));
    struct CCase {
        std::int32_t charset;
        std::uint16_t code;
        bool fails;
        std::int32_t width;
    };
    // Only 'A' is in the file. Yet at size 13 under charset 0, the space gets a blank cell 7 wide
    // and the two full-width spaces get one 13 wide; under charset 2, code 0x8140 fails, as does
    // the absent 'B'.
    const CCase cases[] = {
        {0, 0x20, false, 7}, {0, 0x8140, false, 13}, {0, 0x3000, false, 13}, {2, 0x8140, true, 0}, {0, 'B', true, 0}};
    for (const CCase& c : cases) {
        font.SetCharset(c.charset);
        CGlyph glyph;
        EXPECT_EQ(font.GetGlyph(c.code, glyph), c.fails) << std::hex << c.code;
        if (!c.fails) {
            EXPECT_EQ(glyph.pixels, nullptr);
            EXPECT_EQ(glyph.cellWidth, c.width);
            EXPECT_EQ(glyph.cellHeight, 13);
        }
    }
}

TEST_F(RenderedFontTest, BrokenFilesDeclineOrGiveNoGlyph)
{
    CRenderedFontWriter good("rft1", false);
    ASSERT_FALSE(good.AddGlyphSurface('A', *MakeGlyphImage(3, 5, 0, false)));
    // The bytes of 'B' are stored but cannot be read as an image, so its GetGlyph fails while 'A'
    // still loads from the damaged copy below.
    ASSERT_FALSE(good.AddGlyph('B', {1, 2, 3, 4, 5, 6, 7, 8}));  // not an image
    std::vector<std::uint8_t> bytes = good.Build();
    m_files->Put("Good_10.rft", bytes);

    // The entry of 'C' points far past the end.
    std::vector<std::uint8_t> pastEnd = bytes;
    // Files begin with a four-byte tag followed by eight-byte table entries, so this is where the
    // entry of 'C' starts.
    const std::size_t entryC = 4 + 8 * static_cast<std::size_t>(CRenderedFontFile::FindEntry(1, false, 'C'));
    pastEnd[entryC + 0] = 0xF0;
    pastEnd[entryC + 1] = 0xFF;
    pastEnd[entryC + 4] = 0x10;
    m_files->Put("PastEnd_10.rft", pastEnd);
    // Cut to 300 bytes, well short of the entry table, so Select fails.
    m_files->Put("Truncated_10.rft", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 300));
    m_files->Put("BadTag_10.rft", {'r', 'f', 't', '9', 0, 0, 0, 0});
    std::vector<std::uint8_t> header = {'r', 'f', 't', '3'};
    // A version 3 tag followed by a zeroed table of 13181 entries, of which only the first is
    // filled in.
    header.resize(4 + 8 * 13181);
    header[4] = 0xFF;  // header at 255, length 0x7FFFFFFF
    header[8] = 0xFF;
    header[9] = 0xFF;
    header[10] = 0xFF;
    header[11] = 0x7F;
    m_files->Put("HugeHeader_10.rft", header);

    // "Missing" was never Put, so no file exists for it.
    const char* declining[] = {"Missing", "Truncated", "BadTag"};
    for (const char* face : declining) {
        CRenderedFont font = MakeFont();
        EXPECT_TRUE(font.Select(face, 128, 10, false, false)) << face;
        CGlyph glyph;
        EXPECT_TRUE(font.GetGlyph('A', glyph)) << face;
    }
    // A header that cannot be read leaves the metrics at 0 (and no 'A').
    CRenderedFont hugeHeader = MakeFont();
    EXPECT_TRUE(hugeHeader.Select("HugeHeader", 128, 10, false, false));

    CRenderedFont font = MakeFont();
    ASSERT_FALSE(font.Select("PastEnd", 128, 10, false, false));
    CGlyph glyph;
    // Only the entry of 'C' was changed, so 'A' still loads from the same file.
    EXPECT_FALSE(font.GetGlyph('A', glyph));
    EXPECT_TRUE(font.GetGlyph('B', glyph));
    EXPECT_TRUE(font.GetGlyph('C', glyph));
}

TEST_F(RenderedFontTest, GlyphWindowKeepsReadsAndSeeksInsideTheGlyph)
{
    CRenderedFontWriter writer("rft1", false);
    ASSERT_FALSE(writer.AddGlyph('A', {'a', 'b', 'c', 'd'}));
    ASSERT_FALSE(writer.AddGlyph('B', {'w', 'x', 'y', 'z', '!'}));
    Put("Window.rft", writer);
    CRenderedFontFile window(m_files);
    EXPECT_TRUE(window.Open("Window.rft"));
    ASSERT_FALSE(window.OpenGlyph("Window", 'B'));  // ".rft" completed
    EXPECT_EQ(window.GetVersion(), 1);
    EXPECT_FALSE(window.IsColor());
    EXPECT_EQ(window.Size(), 5);
    char buffer[16] = {};
    // The window covers only the five bytes of 'B', so a 16-byte read stops at 5.
    EXPECT_EQ(window.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "wxyz!");
    EXPECT_EQ(window.Tell(), 5);
    // Seeking 2 back from the end puts the position at 3, the 'z'; after the read it is 4, and a
    // relative seek that would land at -6 is dropped and leaves it there.
    EXPECT_EQ(window.Seek(-2, SeekOrigin::End), 0);
    EXPECT_EQ(window.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_EQ(window.Seek(-10, SeekOrigin::Current), 0);  // would leave: ignored
    EXPECT_EQ(window.Tell(), 4);
    // A position past the window's end reports -1 and reads nothing.
    EXPECT_EQ(window.Seek(9, SeekOrigin::Begin), 0);
    EXPECT_EQ(window.Tell(), -1);
    EXPECT_EQ(window.Read(buffer, 1), 0u);
    window.Close();
    EXPECT_EQ(window.Size(), -1);
    EXPECT_TRUE(window.OpenGlyph("Window", 0x8140));  // empty entry
}

}  // namespace
}  // namespace navarel
