#pragma once

// The input layout of the fuzz targets that feed a parser in pieces: the
// first byte gives the number of cuts (0 to 15), the next bytes the piece
// lengths (1 to 256 each), and the rest is the data itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace navarel::fuzz {

struct CSplitInput {
    std::vector<std::size_t> pieces;
    std::span<const std::uint8_t> data;
};

// Null data for an empty input.
inline CSplitInput SplitInput(const std::uint8_t* input, std::size_t size)
{
    CSplitInput split;
    if (size == 0)
        return split;
    const std::size_t cuts = std::min<std::size_t>(input[0] % 16, size - 1);
    for (std::size_t i = 0; i < cuts; ++i)
        split.pieces.push_back(input[1 + i] + 1u);
    split.data = std::span<const std::uint8_t>(input + 1 + cuts, size - 1 - cuts);
    return split;
}

}  // namespace navarel::fuzz
