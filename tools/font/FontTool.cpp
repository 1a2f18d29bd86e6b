// navarel-font: makes pre-rendered font files (".rft") from a font file and
// inspects them, reading them the way the engine does. Sizes count the em
// square, as they do for system fonts, so that NAME_16.rft draws the same
// text as the face NAME at 16 pixels.
#include "font/CRenderedFontWriter.h"

#include "FILE/CFile.h"
#include "FILE/CIni.h"
#include "GRAPHICS/CSurface.h"
#include "TEXT/CFreeTypeFace.h"
#include "TEXT/CRenderedFontFile.h"
#include "TEXT/CharacterCodes.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using namespace navarel;

// Printed on --help-less errors after the message; there is no help option, only usage errors.
constexpr const char* Usage =
    "usage:\n"
    "  navarel-font make FONTFILE --size=N --charset=sjis|utf8 [--format=rft1|rft3] [--color]\n"
    "                    [--only=TEXT] -o NAME_N.rft\n"
    "    --only limits the glyphs to the characters of the UTF-8 TEXT (test fonts)\n"
    "  navarel-font info FILE.rft\n";

// Exit code 2 keeps wrong usage apart from the 1 of failed reading or writing.
int UsageError(const std::string& message)
{
    std::cerr << "navarel-font: " << message << "\n" << Usage;
    return 2;
}

// Filled by Make. A size of 0, charsetGiven false or an empty fontFile or output marks a required
// option as missing.
struct CMakeOptions {
    std::string fontFile;
    int size = 0;
    bool utf8 = false;
    bool charsetGiven = false;
    // Without --format the newest format is made.
    std::string format = "rft3";
    bool color = false;
    std::string output;
    std::set<std::uint32_t> only;  // empty: every character the font has
};

// The Unicode characters of a UTF-8 text (basic plane only).
std::set<std::uint32_t> CharactersOf(std::string_view text)
{
    // Each character goes in once; a repeated character in --only adds nothing.
    std::set<std::uint32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        // Utf8ToUtf16 decodes the character at i, while the step is worked out from the lead byte
        // alone. "あ" has lead 0xE3 and advances 3 bytes. A unit of 0 is not kept.
        const std::uint16_t unit = Utf8ToUtf16(text.data() + i, text.size() - i);
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (unit != 0)
            characters.insert(unit);
    }
    return characters;
}

// The glyph as a picture of its whole cell: coverage, or white with the
// coverage as alpha for colour files. A blank glyph keeps its advance.
bool DrawCell(const CGlyph& glyph, bool color, CSurface& cell)
{
    // A cell with no width or height, or a failed Init, returns true so Make skips the code.
    // Coverage takes 8 bits a pixel; colour cells take 32.
    if (glyph.cellWidth <= 0 || glyph.cellHeight <= 0 ||
        cell.Init(glyph.cellWidth, glyph.cellHeight, color ? ISurface::PIXEL_BITS_32 : ISurface::PIXEL_BITS_8, 0))
        return true;
    // Clearing first leaves everything outside the glyph's bitmap at zero; a glyph with no pixels
    // keeps an empty cell of full size.
    cell.Clear();
    // The bitmap is placed at its offsets inside the cell and read row by row with the glyph's
    // pitch.
    for (int y = 0; glyph.pixels && y < glyph.pixelHeight; ++y) {
        std::uint8_t* row = cell.GetRow(glyph.yOffset + y);
        for (int x = 0; x < glyph.pixelWidth; ++x) {
            const std::uint8_t coverage = glyph.pixels[y * glyph.pitch + x];
            if (color) {
                std::uint8_t* p = row + (glyph.xOffset + x) * 4;
                // Colour is white everywhere, so the coverage alone shapes the glyph through
                // alpha.
                p[0] = p[1] = p[2] = 255;
                p[3] = coverage;
            } else {
                row[glyph.xOffset + x] = coverage;
            }
        }
    }
    return false;
}

int Make(const std::vector<std::string_view>& arguments)
{
    CMakeOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.starts_with("--size=")) {
            const std::string_view value = argument.substr(7);
            // from_chars must consume the whole value, so "16px" fails; the 1 to 255 range is what
            // SetCellHeight's uint8 argument takes.
            const auto result = std::from_chars(value.data(), value.data() + value.size(), options.size);
            if (result.ec != std::errc() || result.ptr != value.data() + value.size() || options.size < 1 ||
                options.size > 255)
                return UsageError("size must be 1 to 255");
        } else if (argument == "--charset=sjis" || argument == "--charset=utf8") {
            // A later --charset overrides an earlier one.
            options.utf8 = argument == "--charset=utf8";
            options.charsetGiven = true;
        } else if (argument == "--format=rft1" || argument == "--format=rft3") {
            options.format = std::string(argument.substr(9));
        } else if (argument.starts_with("--only=")) {
            // A later --only replaces the earlier set.
            options.only = CharactersOf(argument.substr(7));
        } else if (argument == "--color") {
            options.color = true;
        } else if (argument == "-o" && i + 1 < arguments.size()) {
            options.output = arguments[++i];
        } else if (!argument.starts_with("-") && options.fontFile.empty()) {
            options.fontFile = argument;
        } else {
            return UsageError("unexpected argument " + std::string(argument));
        }
    }
    if (options.fontFile.empty() || options.size == 0 || !options.charsetGiven || options.output.empty())
        return UsageError("make needs FONTFILE, --size, --charset and -o");
    // rft1 has Shift_JIS ranges only, so UTF-8 codes have no entries there.
    if (options.format == "rft1" && options.utf8)
        return UsageError("rft1 holds Shift_JIS codes only; use --format=rft3 for utf8");

    CFreeTypeFace face;
    // Face 0 of the file is used; Em sizing makes the size the em square.
    if (face.LoadFromFile(options.fontFile, 0) ||
        face.SetCellHeight(static_cast<std::uint8_t>(options.size), CFreeTypeFace::Sizing::Em)) {
        std::cerr << "navarel-font: cannot read the font file " << options.fontFile << "\n";
        return 1;
    }
    // --color with rft1 writes the tag "rft2"; both tags map to version 1 below.
    const std::string tag = options.format == "rft1" ? (options.color ? "rft2" : "rft1") : "rft3";
    CRenderedFontWriter writer(tag, options.utf8);
    const CFaceMetrics& metrics = face.GetMetrics();
    writer.SetHeader(MakeRenderedFontHeader(options.utf8, metrics.strikeoutSize, metrics.strikeoutPosition,
        metrics.underlineSize, metrics.underlinePosition, options.color));

    // Progress goes only to a terminal, and "\r" rewrites the one line.
    const bool terminal = isatty(fileno(stderr)) != 0;
    const std::int32_t version = tag == "rft3" ? CRenderedFontFile::VERSION_3 : CRenderedFontFile::VERSION_1;
    CSurface cell;
    for (std::uint32_t code = 1; code <= 0xFFFF; ++code) {
        // Every 4096 codes; at code 4096 it shows 4096 * 100 / 65535 = 6 %.
        if (terminal && code % 4096 == 0)
            std::fprintf(stderr, "\rnavarel-font: %3u %%, %zu glyphs", code * 100 / 0xFFFF, writer.GetGlyphCount());
        const auto code16 = static_cast<std::uint16_t>(code);
        // Codes outside the file's ranges are skipped before any rendering.
        if (CRenderedFontFile::FindEntry(version, writer.IsUtf8(), code16) < 0)
            continue;
        // With UTF-8 the code is the character itself; Shift_JIS codes are converted, and 0 marks
        // a code with no character.
        const std::uint32_t unicode = options.utf8 ? code : ShiftJisToUtf16(code16);
        CGlyph glyph;
        // Characters the face lacks, or that fail to render or draw, are skipped without an error;
        // only a failed encoding ends the run.
        if (unicode == 0 || (!options.only.empty() && !options.only.contains(unicode)) || !face.HasCharacter(unicode) ||
            face.Render(unicode, glyph) || DrawCell(glyph, options.color, cell))
            continue;
        if (writer.AddGlyphSurface(code16, cell)) {
            std::cerr << "\nnavarel-font: cannot encode the glyph of code " << code << "\n";
            return 1;
        }
    }
    if (terminal)
        std::fprintf(stderr, "\rnavarel-font: 100 %%, %zu glyphs\n", writer.GetGlyphCount());

    // The stream is checked after the write, which covers a failed open as well.
    const std::vector<std::uint8_t> bytes = writer.Build();
    std::ofstream out(options.output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "navarel-font: cannot write " << options.output << "\n";
        return 1;
    }
    std::cout << options.output << ": " << tag << ", " << writer.GetGlyphCount() << " glyphs\n";
    return 0;
}

// Reads the tag, the "rft3" header through CRenderedFontFile to learn the charset, then counts the
// directory's entries with data inside the file.
int Info(const std::vector<std::string_view>& arguments)
{
    if (arguments.size() != 1)
        return UsageError("info needs one FILE.rft");
    const std::string name(arguments[0]);
    CFile file;
    char tag[5] = {};
    // Fewer than 4 bytes read means the file is too short for a tag.
    if (file.Open(name) || file.Read(tag, 4) != 4) {
        std::cerr << "navarel-font: cannot read " << name << "\n";
        return 1;
    }
    const std::int64_t size = file.Size();
    // Only "rft0" to "rft3" pass.
    if (std::string_view(tag).substr(0, 3) != "rft" || tag[3] < '0' || tag[3] > '3') {
        std::cerr << "navarel-font: " << name << " is no pre-rendered font file\n";
        return 1;
    }
    CRenderedFontFile window(std::make_shared<CFileFactory>());
    // "rft1" and "rft2" share version 1.
    const std::int32_t version = tag[3] == '0' ? 0 : tag[3] == '3' ? 3 : 1;
    std::string header;
    bool utf8 = false;
    // UTF-8 ranges apply only when the header names CHARSET=UTF-8. Otherwise the Shift_JIS ranges
    // are counted, which changes the number of entries.
    if (version == 3 && !window.OpenGlyph(name, 0) && !ReadRenderedFontHeader(window, header)) {
        CIni ini(Charset::Utf8);
        ini.Parse(header);
        utf8 = ini.GetString("FONT", "CHARSET", "") == "UTF-8";
    }
    window.Close();

    // A glyph is an entry with data that lies inside the file.
    const std::int64_t entries = CRenderedFontFile::CountEntries(version, utf8);
    // A short file fills less of this; the loop stops at the first incomplete entry.
    std::vector<std::uint8_t> directory(static_cast<std::size_t>(entries) * 8);
    if (file.Seek(4, SeekOrigin::Begin) != 0)
        return 1;
    const std::size_t got = file.Read(directory.data(), directory.size());
    std::int64_t glyphs = 0;
    // In "rft3" entry 0 is the header, not a glyph.
    for (std::int64_t entry = version == 3 ? 1 : 0; entry < entries; ++entry) {
        const std::size_t at = static_cast<std::size_t>(entry) * 8;
        if (at + 8 > got)
            break;
        // Little-endian; the top byte is made unsigned before its 24-bit shift. Values from 2^31
        // up turn negative and fail the check below.
        const auto read32 = [&](std::size_t offset) {
            return static_cast<std::int32_t>(directory[offset] | directory[offset + 1] << 8 |
                directory[offset + 2] << 16 | static_cast<std::uint32_t>(directory[offset + 3]) << 24);
        };
        const std::int32_t offset = read32(at);
        const std::int32_t length = read32(at + 4);
        // An entry at offset 100 with length 50 in a 120-byte file is not counted.
        if (offset >= 0 && length > 0 && static_cast<std::int64_t>(offset) + length <= size)
            ++glyphs;
    }
    std::cout << "version: " << tag << "\n";
    if (version == 3) {
        std::cout << "header:\n" << header;
        if (!header.empty() && header.back() != '\n')
            std::cout << "\n";
    }
    std::cout << "glyphs: " << glyphs << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program name is left out; the first argument is the command.
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return UsageError("no command");
    const std::string_view command = arguments.front();
    arguments.erase(arguments.begin());
    if (command == "make")
        return Make(arguments);
    if (command == "info")
        return Info(arguments);
    return UsageError("unknown command " + std::string(command));
}
