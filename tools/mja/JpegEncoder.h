#pragma once

#include <cstdint>
#include <vector>

namespace navarel {

class ISurface;

// Encodes a surface as a baseline JPEG at the quality (1 to 100): 8-bit
// surfaces as one-component grey, 4-byte ones as colour (alpha is dropped).
// True on failure; out then holds nothing of use.
[[nodiscard]] bool EncodeJpeg(ISurface& surface, int quality, std::vector<std::uint8_t>& out);

}  // namespace navarel
