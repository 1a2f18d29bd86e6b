/*
 * Runs the font tool named by NAVAREL_FONT_TOOL to make and inspect pre-rendered font files, then
 * loads what it made through CRenderedFont and checks glyph format, size and coverage. Each case
 * writes face_16.rft in a temporary folder, asks the tool's info command for format and glyph
 * count, and reads the file back under the matching charset. Bad command lines must end with a
 * nonzero status and a message starting with the tool's name. A last test draws text with the
 * pre-rendered font kept in the test data folder.
 */
#include "PLATFORM/SystemFonts.h"
#include "support/RunCommand.h"

#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CRenderedFont.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navarel {
namespace {

using test::RunCommand;
using test::ShellQuoted;

// A failed lookup is recorded as a non-fatal test failure, and the path is returned as it stands.
std::string InstalledFont(const char* family)
{
    platform::CSystemFontFile file;
    EXPECT_FALSE(platform::FindSystemFont(family, true, false, false, file));
    return file.path;
}

// The engine reads what the tool writes, in every format the tool makes.
TEST(FontTool, MadeFilesAreReadByTheEngine)
{
    struct CCase {
        const char* options;
        std::int32_t charset;
        std::uint16_t kana;  // あ in the charset's numbering
        const char* version;
        int bytesPerPixel;
    };
    // An rft1 request with --color gives an rft2 file of four bytes per pixel; utf8 is only made
    // as rft3, since the next test expects utf8 with rft1 to be refused.
    const CCase cases[] = {
        {"--charset=sjis", 0, 0x82A0, "rft3", 1},
        {"--charset=utf8", 2, 0x3042, "rft3", 1},
        {"--charset=sjis --format=rft1", 0, 0x82A0, "rft1", 1},
        {"--charset=sjis --format=rft1 --color", 0, 0x82A0, "rft2", 4},
        {"--charset=utf8 --color", 2, 0x3042, "rft3", 4},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "navarel-font-test";
    std::filesystem::create_directories(folder);
    const std::string font = InstalledFont("Noto Sans CJK JP");
    int serial = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.options);
        // Each file its own face: the engine remembers the charset of a file name.
        const std::string face = (folder / ("Made" + std::to_string(serial++))).string();
        const std::string file = face + "_16.rft";
        // --only limits the file to the two characters given, so info must report two glyphs and
        // any other character must be absent.
        const auto made = RunCommand(std::string(NAVAREL_FONT_TOOL) + " make " + ShellQuoted(font) + " --size=16 " +
            c.options + " --only=" + ShellQuoted("Aあ") + " -o " + ShellQuoted(file));
        ASSERT_EQ(made.status, 0) << made.errors;
        const auto info = RunCommand(std::string(NAVAREL_FONT_TOOL) + " info " + ShellQuoted(file));
        ASSERT_EQ(info.status, 0) << info.errors;
        EXPECT_NE(info.output.find(std::string("version: ") + c.version), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("glyphs: 2\n"), std::string::npos) << info.output;

        // Files are opened by path, so the face passed to Select is the full path without its
        // _16.rft ending, and the size picks the file.
        auto rendered = std::make_shared<CRenderedFont>(std::make_shared<CPng>(), std::make_shared<CFileFactory>());
        rendered->SetCharset(c.charset);
        ASSERT_FALSE(rendered->Select(face, 128, 16, false, false));
        CGlyph glyph;
        ASSERT_FALSE(rendered->GetGlyph(c.kana, glyph));
        EXPECT_EQ(glyph.bytesPerPixel, c.bytesPerPixel);
        EXPECT_GE(glyph.cellWidth, 10);
        EXPECT_GE(glyph.cellHeight, 16);
        // Coverage is the last byte of each pixel, the single byte in one-byte files; at least one
        // pixel must reach 200.
        int coverage = 0;
        for (int y = 0; y < glyph.pixelHeight; ++y) {
            for (int x = 0; x < glyph.pixelWidth; ++x)
                coverage = std::max<int>(
                    coverage, glyph.pixels[y * glyph.pitch + x * glyph.bytesPerPixel + glyph.bytesPerPixel - 1]);
        }
        EXPECT_GE(coverage, 200);
        // GetGlyph returns true when the code is not in the file.
        EXPECT_TRUE(rendered->GetGlyph(c.charset == 2 ? 0x3044 : 0x82A2, glyph));  // い was left out
        // Only rft3 cases check the underline position; for 16-pixel glyphs it must lie below row
        // 8.
        if (std::string_view(c.version) == "rft3")
            EXPECT_GT(rendered->GetUnderlinePosition(), 8);
    }
    std::filesystem::remove_all(folder);
}

TEST(FontTool, RefusesBadRequests)
{
    // Each request breaks one rule: no arguments, a missing font file, size 0, utf8 with the rft1
    // format, a missing file to inspect, and an unknown command.
    const char* requests[] = {
        "make",
        "make /nonexistent.ttf --size=16 --charset=sjis -o /tmp/never.rft",
        "make x.ttf --size=0 --charset=sjis -o y.rft",
        "make x.ttf --size=16 --charset=utf8 --format=rft1 -o y.rft",
        "info /nonexistent.rft",
        "frobnicate",
    };
    for (const char* request : requests) {
        const auto result = RunCommand(std::string(NAVAREL_FONT_TOOL) + " " + request);
        EXPECT_NE(result.status, 0) << request;
        EXPECT_NE(result.errors.find("navarel-font: "), std::string::npos) << request;
    }
}

}  // namespace
}  // namespace navarel

namespace navarel {
namespace {

// The small pre-rendered font that text frame tests draw with.
TEST(FontTool, CommittedTestFontServesJapaneseText)
{
    auto rendered = std::make_shared<CRenderedFont>(std::make_shared<CPng>(), std::make_shared<CFileFactory>());
    CSurfaceFactory surfaces;
    CFontRenderer renderer({rendered}, &surfaces);
    // Selection at 16 must succeed, so the test data must hold a file for that size.
    ASSERT_FALSE(renderer.SetFont(NAVAREL_TEST_DATA "/TEXT/NavarelTest", 128, 16, false, false, false, false));
    EXPECT_EQ(rendered->GetUnderlineSize(), 1);
    struct CCase {
        const char* text;
        int minimumWidth;
    };
    // Each picture must be at least as wide as given, 14 or 16 for most two-byte codes and 8 for A
    // and one two-byte code, and at least 16 high.
    const CCase cases[] = {{"\x82\xa0", 14}, {"\x93\xfa", 14}, {"A", 8}, {"\x81\x42", 8}, {"\x81\x40", 16}};
    for (const CCase& c : cases) {
        const auto picture = renderer.RenderGlyph(renderer.GetCharCode(c.text), 0xFFFFFF, 0, 0);
        ASSERT_FALSE(picture.IsEmpty()) << c.text;
        EXPECT_GE(picture.rect.GetWidth(), c.minimumWidth) << c.text;
        EXPECT_GE(picture.rect.GetHeight(), 16) << c.text;
    }
}

}  // namespace
}  // namespace navarel
