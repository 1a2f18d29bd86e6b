#pragma once

#include <cstddef>
#include <cstdint>

namespace navarel {

// The UTF-16 unit of a Shift_JIS code (a single byte, or lead byte × 256 +
// trail byte), as Windows code page 932 maps it, so half-width katakana
// bytes become katakana too; 0 when the code is no character.
// Each code is converted once and remembered.
std::uint16_t ShiftJisToUtf16(std::uint16_t code);

// The first UTF-16 unit of the UTF-8 character at text (a high surrogate
// for characters beyond the basic plane); 0 for a malformed sequence.
std::uint16_t Utf8ToUtf16(const char* text, std::size_t available);

}  // namespace navarel
