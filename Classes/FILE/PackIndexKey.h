#pragma once

#include <array>
#include <cstdint>

namespace navarel {

// The bytes that scramble the index of a "pf3" pack archive: index byte i is
// combined by exclusive-or with byte i mod 20. The engine and the pack tool
// share this one definition, so every archive the tool writes can be read.
inline constexpr std::array<std::uint8_t, 20> PackIndexKey = {
    0x4E,
    0x61,
    0x76,
    0x61,
    0x72,
    0x65,
    0x6C,
    0x2D,
    0x70,
    0x66,
    0x33,
    0xA7,
    0x1C,
    0xE2,
    0x59,
    0x0D,
    0xB4,
    0x36,
    0x8F,
    0x71,
};

}  // namespace navarel
