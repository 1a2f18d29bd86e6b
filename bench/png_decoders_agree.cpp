// The libspng loader against the engine's libpng loader: every PngSuite
// image, and variants of suite images that carry ancillary chunks or that
// are broken the ways PngSuite's x*.png files are, must load to the same
// pixels or be refused by both.
#include "FILE/CFile.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "png/CScratchFolder.h"
#include "png/CSpngLoader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace navarel {
namespace {

const std::filesystem::path kSuite = std::filesystem::path(NAVAREL_TEST_DATA) / "GRAPHICS" / "pngsuite";

// failed starts true, so a file that could not be opened counts as refused by that loader.
struct CDecoded {
    bool failed = true;
    CSurface surface;
};

void Decode(IGraphicLoader& loader, const std::string& path, CDecoded& decoded)
{
    CFile file;
    // A fatal assertion here returns from Decode only, leaving failed at true; the caller then
    // sees a refused file as well as this failure.
    ASSERT_FALSE(file.Open(path)) << path;
    decoded.failed = loader.Load(&decoded.surface, file);
}

// Both loaders on one file: the same verdict and, when loaded, the same
// format and bytes.
void ExpectSameResult(const std::string& path, bool expectFailure)
{
    CPng png;
    CSpngLoader spng;
    CDecoded expected;
    CDecoded actual;
    Decode(png, path, expected);
    Decode(spng, path, actual);
    // Each loader is held to the expected verdict on its own, so a disagreement reports which one
    // was wrong.
    EXPECT_EQ(expected.failed, expectFailure) << "libpng, " << path;
    EXPECT_EQ(actual.failed, expectFailure) << "libspng, " << path;
    if (expected.failed || actual.failed) {
        return;
    }
    ASSERT_EQ(actual.surface.GetWidth(), expected.surface.GetWidth()) << path;
    ASSERT_EQ(actual.surface.GetHeight(), expected.surface.GetHeight()) << path;
    ASSERT_EQ(actual.surface.GetPixelBits(), expected.surface.GetPixelBits()) << path;
    // Rows are compared one at a time over the expected pitch, and the first differing row stops
    // the test and is named in the message.
    const int rowBytes = expected.surface.GetPitch();
    for (int y = 0; y < expected.surface.GetHeight(); ++y) {
        ASSERT_EQ(std::memcmp(actual.surface.GetRow(y), expected.surface.GetRow(y), rowBytes), 0)
            << path << ", row " << y;
    }
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads every byte in binary mode, so carriage returns and zero bytes of the PNG stay as they
    // are.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CChunk {
    std::string type;
    std::string data;
};

// Reads four bytes from at, most significant first: 00 00 00 0D gives 13, the length of an IHDR
// chunk. The caller must leave four bytes after at.
std::uint32_t ReadBigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// The inverse of ReadBigEndian: 13 becomes 00 00 00 0D.
void AppendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The chunks of a well-formed file (the suite's are).
std::vector<CChunk> SplitChunks(const std::string& png)
{
    std::vector<CChunk> chunks;
    // Starts past the eight-byte signature; each chunk takes a 4-byte length, a 4-byte type, its
    // data and a 4-byte CRC, hence 12 plus the length. The CRCs are dropped, since JoinChunks
    // recomputes them.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = ReadBigEndian(png, at);
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// A file of the chunks, each with a correct CRC.
std::string JoinChunks(const std::vector<CChunk>& chunks)
{
    // Every result starts with the eight-byte PNG signature, whatever the edits did to the chunks.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    for (const CChunk& chunk : chunks) {
        AppendBigEndian(png, static_cast<std::uint32_t>(chunk.data.size()));
        const std::string typed = chunk.type + chunk.data;
        png += typed;
        // The CRC covers the type and data but not the length, as PNG requires, and zlib's crc32
        // is the CRC-32 that PNG uses.
        AppendBigEndian(
            png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
    }
    return png;
}

// Returns the first chunk of the type; when none exists it records a non-fatal failure and returns
// the first chunk, so the edit can run on while the test still fails.
CChunk& Find(std::vector<CChunk>& chunks, const char* type)
{
    for (CChunk& chunk : chunks) {
        if (chunk.type == type) {
            return chunk;
        }
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return chunks.front();
}

void InsertAfterHeader(std::vector<CChunk>& chunks, CChunk chunk)
{
    // Position 1 is just after IHDR, which PNG requires first, so the new chunk precedes PLTE and
    // IDAT as gAMA, sBIT and tRNS must.
    chunks.insert(chunks.begin() + 1, std::move(chunk));
}

std::string Inflate(const std::string& compressed)
{
    // A 1 MiB buffer; uncompress shrinks size to the bytes it wrote, and a stream that inflates to
    // more fails the expectation.
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                  compressed.size()),
        Z_OK);
    out.resize(size);
    return out;
}

std::string Deflate(const std::string& raw)
{
    // compressBound is zlib's worst case for this input, so compress has room; size then becomes
    // the real length.
    std::string out(compressBound(raw.size()), '\0');
    uLongf size = out.size();
    EXPECT_EQ(
        compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size()),
        Z_OK);
    out.resize(size);
    return out;
}

// A suite file changed chunk by chunk (CRCs recomputed).
using CChunkEdit = std::function<void(std::vector<CChunk>&)>;
// A suite file changed byte by byte.
using CByteEdit = std::function<void(std::string&)>;

// A suite file named by source, changed first by chunks and then by bytes, saved as name; refused
// tells whether both loaders must reject it.
struct CVariant {
    const char* name;
    const char* source;
    CChunkEdit chunks;
    CByteEdit bytes;
    bool refused;
};

// Offsets into IHDR's 13 data bytes: 0 to 3 width, 4 to 7 height, 8 bit depth, 9 colour type, 10
// compression, 11 filter method, 12 interlace method.
CChunkEdit SetHeaderByte(std::size_t offset, char value)
{
    return [offset, value](std::vector<CChunk>& chunks) { chunks[0].data[offset] = value; };
}

// Writes a big-endian word over four header bytes, so offset 0 sets the width and 4 the height.
CChunkEdit SetHeaderWord(std::size_t offset, std::uint32_t value)
{
    return [offset, value](std::vector<CChunk>& chunks) {
        std::string word;
        AppendBigEndian(word, value);
        chunks[0].data.replace(offset, 4, word);
    };
}

// Inflates the first IDAT chunk, edits the filtered scanlines, each led by its filter-type byte,
// and deflates them again; the zlib framing and the CRC stay valid, so only the image data is
// wrong.
CChunkEdit ReplaceImageData(std::function<void(std::string&)> edit)
{
    return [edit](std::vector<CChunk>& chunks) {
        CChunk& data = Find(chunks, "IDAT");
        std::string raw = Inflate(data.data);
        edit(raw);
        data.data = Deflate(raw);
    };
}

CByteEdit FlipByteAfter(const char* marker, std::size_t offset)
{
    // offset counts from the first letter of the chunk type: with IHDR, 4 type bytes and 13 data
    // bytes put 17 on the first CRC byte; with gAMA, 7 is the last data byte, so its CRC no longer
    // matches. The lowest bit is flipped.
    return [marker, offset](std::string& png) {
        const std::size_t at = png.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        png[at + offset] = static_cast<char>(png[at + offset] ^ 0x01);
    };
}

std::string MakeVariant(const CVariant& variant)
{
    std::string png = ReadFile(kSuite / variant.source);
    // Chunk edits run before byte edits, so a byte edit can spoil a CRC that JoinChunks has just
    // made right.
    if (variant.chunks) {
        std::vector<CChunk> chunks = SplitChunks(png);
        variant.chunks(chunks);
        png = JoinChunks(chunks);
    }
    if (variant.bytes) {
        variant.bytes(png);
    }
    return png;
}

TEST(PngDecoders, AgreeOnEveryPngSuiteImage)
{
    int files = 0;
    // Only .png files count, and every one of them is expected to load.
    for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
        if (entry.path().extension() == ".png") {
            ExpectSameResult(entry.path().string(), false);
            ++files;
        }
    }
    // A fixed count, so a missing or empty folder fails instead of passing with nothing checked.
    EXPECT_EQ(files, 60);
}

TEST(PngDecoders, AgreeOnVariantsAndRefuseTheSameBrokenFiles)
{
    const auto gamma = [](std::vector<CChunk>& chunks) {
        // Four bytes of gamma data, given with an explicit length because they start with zero
        // bytes.
        InsertAfterHeader(chunks, {"gAMA", std::string("\0\0\xb1\x8f", 4)});
    };
    const auto text = [](std::vector<CChunk>& chunks) {
        // Inserted before the last chunk, IEND, so the text follows the image data; the explicit
        // 23 keeps the zero byte that ends the keyword.
        chunks.insert(chunks.end() - 1, {"tEXt", std::string("Comment\0after the image", 23)});
    };
    const auto significantBits = [](std::vector<CChunk>& chunks) {
        // One significant-bit count for each of the three channels of an RGB image.
        InsertAfterHeader(chunks, {"sBIT", "\x05\x05\x05"});
    };
    // The first eight must load despite extra ancillary chunks, a missing IEND or a one-entry
    // palette; the rest must be refused by both. zlib_stream sets the first zlib byte to 0x7F,
    // whose low four bits name a compression method other than deflate.
    const CVariant variants[] = {
        // Loaded, ancillary information ignored as CPng ignores it.
        {"gamma.png", "basn2c08.png", gamma, nullptr, false},
        {"gamma16.png", "basn6a16.png", gamma, nullptr, false},
        {"significant_bits.png", "basn2c08.png", significantBits, nullptr, false},
        {"text_after_data.png", "basn3p08.png", text, nullptr, false},
        {"ancillary_crc.png", "basn0g08.png", gamma, FlipByteAfter("gAMA", 7), false},
        {"grey_transparency.png", "basn0g08.png",
            [](std::vector<CChunk>& chunks) {
                // For greyscale, tRNS holds a single two-byte grey level that is to be
                // transparent.
                InsertAfterHeader(chunks, {"tRNS", std::string("\0\x20", 2)});
            },
            nullptr, false},
        {"no_end_chunk.png", "basn2c08.png", [](std::vector<CChunk>& chunks) { chunks.pop_back(); }, nullptr, false},
        {"small_palette.png", "basn3p08.png", [](std::vector<CChunk>& chunks) { Find(chunks, "PLTE").data.resize(3); },
            nullptr, false},
        // Refused: PngSuite's broken-file cases and the like.
        {"signature.png", "basn0g08.png", nullptr, [](std::string& png) { png[0] = '\x88'; }, true},
        {"added_cr.png", "basn0g08.png", nullptr, [](std::string& png) { png.insert(5, "\r"); }, true},
        {"added_lf.png", "basn0g08.png", nullptr, [](std::string& png) { png.insert(7, "\n"); }, true},
        {"colour_type_1.png", "basn0g08.png", SetHeaderByte(9, 1), nullptr, true},
        {"colour_type_9.png", "basn2c08.png", SetHeaderByte(9, 9), nullptr, true},
        {"depth_0.png", "basn2c08.png", SetHeaderByte(8, 0), nullptr, true},
        {"depth_3.png", "basn2c08.png", SetHeaderByte(8, 3), nullptr, true},
        {"depth_99.png", "basn2c08.png", SetHeaderByte(8, 99), nullptr, true},
        {"palette_16.png", "basn3p08.png", SetHeaderByte(8, 16), nullptr, true},
        {"compression.png", "basn0g08.png", SetHeaderByte(10, 1), nullptr, true},
        {"filter_method.png", "basn0g08.png", SetHeaderByte(11, 1), nullptr, true},
        {"interlace_method.png", "basn0g08.png", SetHeaderByte(12, 2), nullptr, true},
        {"zero_width.png", "basn0g08.png", SetHeaderWord(0, 0), nullptr, true},
        {"zero_height.png", "basn0g08.png", SetHeaderWord(4, 0), nullptr, true},
        {"header_crc.png", "basn0g08.png", nullptr, FlipByteAfter("IHDR", 17), true},
        {"data_crc.png", "basn0g08.png", nullptr,
            // The last byte before the end chunk: the data chunk's CRC.
            [](std::string& png) { png[png.size() - 13] = static_cast<char>(png[png.size() - 13] ^ 0x01); }, true},
        {"no_data.png", "basn0g08.png",
            [](std::vector<CChunk>& chunks) {
                // Every IDAT chunk is removed, leaving no image data at all.
                std::erase_if(chunks, [](const CChunk& c) { return c.type == "IDAT"; });
            },
            nullptr, true},
        {"no_palette.png", "basn3p08.png",
            [](std::vector<CChunk>& chunks) {
                // An indexed image without its palette, which PNG requires for that colour type.
                std::erase_if(chunks, [](const CChunk& c) { return c.type == "PLTE"; });
            },
            nullptr, true},
        {"unknown_critical.png", "basn0g08.png",
            [](std::vector<CChunk>& chunks) {
                // The uppercase first letter marks ABCD as critical, and an unknown critical chunk
                // cannot be skipped.
                InsertAfterHeader(chunks, {"ABCD", "x"});
            },
            nullptr, true},
        {"short_data.png", "basn2c08.png", ReplaceImageData([](std::string& raw) { raw.resize(raw.size() / 2); }),
            nullptr, true},
        {"row_filter_9.png", "basn2c08.png", ReplaceImageData([](std::string& raw) { raw[0] = 9; }), nullptr, true},
        {"zlib_stream.png", "basn2c08.png", [](std::vector<CChunk>& chunks) { Find(chunks, "IDAT").data[0] = 0x7F; },
            nullptr, true},
        {"adler32.png", "basn2c08.png",
            [](std::vector<CChunk>& chunks) {
                // The last data byte ends the zlib stream's Adler-32 checksum when the image data
                // sits in one chunk; JoinChunks then writes a correct CRC, so only the checksum is
                // wrong.
                std::string& data = Find(chunks, "IDAT").data;
                data.back() = static_cast<char>(data.back() ^ 0x01);
            },
            nullptr, true},
        {"truncated_header.png", "basn0g08.png", nullptr, [](std::string& png) { png.resize(20); }, true},
        {"truncated_data.png", "basn2c08.png", nullptr, [](std::string& png) { png.resize(png.size() / 2); }, true},
        {"empty.png", "basn0g08.png", nullptr, [](std::string& png) { png.clear(); }, true},
    };
    const CScratchFolder folder("navarel-png-agree-");
    for (const CVariant& variant : variants) {
        SCOPED_TRACE(variant.name);
        // The string folder.Write returns is the path both loaders open; SCOPED_TRACE names the
        // variant in any failure.
        ExpectSameResult(folder.Write(variant.name, MakeVariant(variant)), variant.refused);
    }
}

}  // namespace
}  // namespace navarel
