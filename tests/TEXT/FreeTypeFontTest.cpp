/*
 * Tests the sources that draw glyphs from font files: CFreeTypeFont opens a file through a file
 * factory, and CSystemFont resolves a face name to an installed font file. EnumerateFonts, which
 * lists installed families, is tested too. The checks cover advances and cell sizes for Latin and
 * Japanese codes under charsets 0 and 2, and that corrupt or missing files make Select and
 * GetGlyph fail. A face without a bold or italic file is emboldened or slanted synthetically, as
 * IsSyntheticBold and IsSyntheticItalic report. Families are listed once under each filter. A
 * Japanese font must be installed.
 */
#include "TextTestSupport.h"

#include "PLATFORM/SystemFonts.h"
#include "TEXT/CFreeTypeFont.h"
#include "TEXT/CSystemFont.h"
#include "TEXT/FontEnumeration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace navarel {
namespace {

// The installed Japanese gothic face (scripts/deps installs one).
std::string JapaneseFontPath()
{
    // A failed lookup is recorded as a non-fatal test failure and the path is returned as it
    // stands.
    platform::CSystemFontFile file;
    EXPECT_FALSE(platform::FindSystemFont("Noto Sans CJK JP", true, false, false, file));
    return file.path;
}

// Highest coverage over the glyph's drawn area, stepping one byte per pixel as the glyphs here
// have.
int MaximumCoverage(const CGlyph& glyph)
{
    int maximum = 0;
    for (int y = 0; y < glyph.pixelHeight; ++y) {
        for (int x = 0; x < glyph.pixelWidth; ++x)
            maximum = std::max<int>(maximum, glyph.pixels[y * glyph.pitch + x]);
    }
    return maximum;
}

TEST(FreeTypeFont, RendersJapaneseAndLatinFromAGameFontFile)
{
    const std::string path = JapaneseFontPath();
    ASSERT_FALSE(path.empty());
    // Loose files of the game are opened by their path.
    CFreeTypeFont font(std::make_shared<CFileFactory>());
    // The face is the file path itself, and 24 is the pixel size.
    ASSERT_FALSE(font.Select(path, 128, 24, false, false));
    // The underline lies below row 12 and at most at row 26, inside or just below a 24-pixel cell.
    EXPECT_GT(font.GetUnderlinePosition(), 12);
    EXPECT_LE(font.GetUnderlinePosition(), 26);
    EXPECT_GT(font.GetUnderlineSize(), 0);
    struct CCase {
        std::int32_t charset;
        std::uint16_t code;
        int minimumAdvance;
        int maximumAdvance;
    };
    // Loose advance ranges at size 24: full-width codes land in 14 to 26, the Latin and half-width
    // ones narrower.
    const CCase cases[] = {
        {2, 0x3042, 14, 26},  // あ
        {0, 0x82A0, 14, 26},  // あ in Shift_JIS
        {0, 0x8EA9, 14, 26},  // 自
        {0, 0xB1, 6, 14},  // half-width katakana ｱ
        {2, 'A', 7, 20},
        {2, 'i', 3, 10},
    };
    for (const CCase& c : cases) {
        font.SetCharset(c.charset);
        CGlyph glyph;
        ASSERT_FALSE(font.GetGlyph(c.code, glyph)) << std::hex << c.code;
        EXPECT_GE(glyph.cellWidth, c.minimumAdvance) << std::hex << c.code;
        EXPECT_LE(glyph.cellWidth, c.maximumAdvance) << std::hex << c.code;
        EXPECT_GE(glyph.cellHeight, 24);
        // Ink must fit the cell: offset plus pixel extent never passes the advance or the cell
        // height.
        EXPECT_LE(glyph.xOffset + glyph.pixelWidth, glyph.cellWidth);
        EXPECT_LE(glyph.yOffset + glyph.pixelHeight, glyph.cellHeight);
        ASSERT_NE(glyph.pixels, nullptr);
        EXPECT_GE(MaximumCoverage(glyph), 200) << std::hex << c.code;
    }
    // A space has an advance but no pixels.
    CGlyph space;
    ASSERT_FALSE(font.GetGlyph(0x20, space));
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_GT(space.cellWidth, 3);
}

TEST(FreeTypeFont, CorruptOrTruncatedFontFilesDecline)
{
    std::ifstream in(JapaneseFontPath(), std::ios::binary);
    std::vector<std::uint8_t> head(4096);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    auto files = std::make_shared<test::CMemoryFiles>();
    files->Put("Truncated.ttf", head);
    files->Put("Junk.ttf", std::vector<std::uint8_t>(1000, 0x5A));
    files->Put("Empty.ttf", {});
    CFreeTypeFont font(files);
    // The first 4096 bytes of a real font, 1000 bytes of 0x5A, an empty file, a name not stored
    // and an empty name each make Select report failure, and GetGlyph then fails too.
    for (const char* face : {"Truncated.ttf", "Junk.ttf", "Empty.ttf", "Absent.ttf", ""}) {
        EXPECT_TRUE(font.Select(face, 128, 24, false, false)) << face;
        CGlyph glyph;
        EXPECT_TRUE(font.GetGlyph('A', glyph)) << face;
    }
}

TEST(SystemFont, JapaneseFaceNamesResolveToInstalledJapaneseFaces)
{
    // ＭＳ ゴシック and ＭＳ 明朝 in Shift_JIS, and a name no system has.
    const char* faces[] = {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e",
        "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "No Such Face At All"};
    for (const char* face : faces) {
        CSystemFont font;
        // Even a name no system has selects, and the source still reports a non-empty font file
        // path.
        ASSERT_FALSE(font.Select(face, 128, 24, false, false)) << face;
        EXPECT_FALSE(font.GetFontFile().path.empty());
        CGlyph glyph;
        ASSERT_FALSE(font.GetGlyph(0x8EA9, glyph)) << face;  // 自
        EXPECT_GE(MaximumCoverage(glyph), 200);
        // The size is the em square: a Japanese face's ideographs are as
        // wide as the size, and the cell as high.
        EXPECT_EQ(glyph.cellWidth, 24);
        EXPECT_EQ(glyph.cellHeight, 24);
        // The strikeout lies strictly between row 0 and the underline position.
        EXPECT_GT(font.GetStrikeoutPosition(), 0);
        EXPECT_LT(font.GetStrikeoutPosition(), font.GetUnderlinePosition());
    }
    CSystemFont utf8;
    // Charset 2 takes Unicode code points, so 0x3042 draws, and SetCharset after Select changes
    // how the next code is read.
    utf8.SetCharset(2);
    ASSERT_FALSE(utf8.Select("Noto Sans CJK JP", 128, 16, false, false));
    CGlyph glyph;
    EXPECT_FALSE(utf8.GetGlyph(0x3042, glyph));
    utf8.SetCharset(1);
    EXPECT_TRUE(utf8.GetGlyph(0xA4A2, glyph));  // EUC-JP codes have no mapping
}

TEST(SystemFont, MissingBoldAndItalicAreDrawnByTheRenderer)
{
    // Selects a face with the given weight and slant, draws a lowercase l under charset 2 and sums
    // its one-byte coverage. An ASSERT inside the lambda returns only from the lambda, so the
    // caller goes on after a failure.
    const auto draw = [](const char* face, bool bold, bool italic, CGlyph& glyph, long& coverage) {
        CSystemFont font;
        font.SetCharset(2);
        ASSERT_FALSE(font.Select(face, 0, 24, bold, italic));
        ASSERT_FALSE(font.GetGlyph('l', glyph));
        coverage = 0;
        for (int y = 0; y < glyph.pixelHeight; ++y) {
            for (int x = 0; x < glyph.pixelWidth; ++x)
                coverage += glyph.pixels[y * glyph.pitch + x];
        }
    };
    // The Japanese faces come in bold but not in italic.
    CGlyph regular;
    CGlyph italic;
    CGlyph bold;
    long regularCoverage = 0;
    long italicCoverage = 0;
    long boldCoverage = 0;
    draw("Noto Sans CJK JP", false, false, regular, regularCoverage);
    draw("Noto Sans CJK JP", false, true, italic, italicCoverage);
    draw("Noto Sans CJK JP", true, false, bold, boldCoverage);
    // A slanted l leans, so its ink must be more than two pixels wider; bold must add over a
    // quarter to the total coverage.
    EXPECT_GT(italic.pixelWidth, regular.pixelWidth + 2);
    EXPECT_GT(boldCoverage, regularCoverage * 5 / 4);
    CSystemFont boldFace;
    ASSERT_FALSE(boldFace.Select("Noto Sans CJK JP", 0, 24, true, false));
    EXPECT_FALSE(boldFace.IsSyntheticBold());
    // A real bold face comes from its own file, whose path contains Bold.
    EXPECT_NE(boldFace.GetFontFile().path.find("Bold"), std::string::npos);
    // A face installed only in its regular weight is emboldened.
    CGlyph plainMath;
    CGlyph boldMath;
    long plainMathCoverage = 0;
    long boldMathCoverage = 0;
    // A face with only a regular weight must still gain a quarter in coverage when drawn bold.
    draw("DejaVu Math TeX Gyre", false, false, plainMath, plainMathCoverage);
    draw("DejaVu Math TeX Gyre", true, false, boldMath, boldMathCoverage);
    EXPECT_GT(boldMathCoverage, plainMathCoverage * 5 / 4);
    CSystemFont emboldened;
    ASSERT_FALSE(emboldened.Select("DejaVu Math TeX Gyre", 0, 24, true, false));
    EXPECT_TRUE(emboldened.IsSyntheticBold());
    CSystemFont slanted;
    // IsSyntheticItalic reports the slant drawn where no italic file exists.
    ASSERT_FALSE(slanted.Select("Noto Sans CJK JP", 0, 24, false, true));
    EXPECT_TRUE(slanted.IsSyntheticItalic());
}

TEST(FontEnumeration, ListsFamiliesOnceByFilter)
{
    std::vector<std::string> japanese;
    // This flag combination must include the Japanese family and list no family twice.
    EnumerateFonts(japanese, false, true, false, true);
    EXPECT_NE(std::find(japanese.begin(), japanese.end(), "Noto Sans CJK JP"), japanese.end());
    EXPECT_EQ(std::set<std::string>(japanese.begin(), japanese.end()).size(), japanese.size());

    // The list is appended to, and a family already in the vector is not added again, so its count
    // stays one.
    std::vector<std::string> all = {"Noto Sans CJK JP"};
    EnumerateFonts(all, true, false, false, false);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Noto Sans CJK JP"), 1);
    // This combination lists at least as many families as the Japanese filter.
    EXPECT_GE(all.size(), japanese.size());

    std::vector<std::string> fixed;
    // Another combination gives fewer families than the one before, and none of them has Serif CJK
    // in its name.
    EnumerateFonts(fixed, true, true, true, false);
    EXPECT_LT(fixed.size(), all.size());
    for (const std::string& family : fixed)
        EXPECT_EQ(family.find("Serif CJK"), std::string::npos) << family;
}

}  // namespace
}  // namespace navarel
