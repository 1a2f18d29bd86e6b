/*
 * Builds inputs and checks for the image tests: an FNV-1a pixel hash, whole-file reads and a
 * minimal PNG whose IHDR chunk carries a correct CRC-32.
 */
#include "ImageTestSupport.h"

#include <fstream>
#include <iterator>

namespace navarel::test {

namespace {

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            // This is the bitwise reflected CRC-32 used by PNG. 0u - (crc & 1u) is all ones when
            // the low bit is set, so the polynomial is XORed in only then.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian(std::string& out, std::uint32_t value)
{
    // Most significant byte first, so 13 becomes 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

}  // namespace

std::uint64_t HashPixels(ISurface& surface)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Rows are read between Lock and Unlock, and row padding past width times bytes-per-pixel is
    // left out of the hash.
    surface.Lock();
    const int rowBytes = surface.GetWidth() * surface.GetBytesPerPixel();
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const std::uint8_t* row = surface.GetRow(y);
        for (int i = 0; i < rowBytes; ++i) {
            hash ^= row[i];
            hash *= 0x100000001B3ull;
        }
    }
    surface.Unlock();
    return hash;
}

std::string ReadBinaryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height, int depth, int colourType)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string chunk = "IHDR";
    AppendBigEndian(chunk, width);
    AppendBigEndian(chunk, height);
    chunk.push_back(static_cast<char>(depth));
    chunk.push_back(static_cast<char>(colourType));
    // The three zero bytes fill the compression, filter and interlace fields.
    chunk.append(3, '\0');
    // The length counts only the 13 data bytes. The CRC covers type and data but not the length,
    // so the length goes straight into png.
    AppendBigEndian(png, 13);
    png += chunk;
    AppendBigEndian(png, Crc32(chunk));
    return png;
}

}  // namespace navarel::test
