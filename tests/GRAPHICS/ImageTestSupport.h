#pragma once

#include "GRAPHICS/ISurface.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navarel::test {

// The 64-bit FNV-1a hash of a surface's pixel bytes, row by row without
// padding; the fixture generator computes the same from PIL's decoding.
std::uint64_t HashPixels(ISurface& surface);

std::string ReadBinaryFile(const std::string& path);

// A PNG of only a signature and an IHDR chunk (with a correct CRC) that
// claims the given size; the image data is missing.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height, int depth, int colourType);

}  // namespace navarel::test
