#pragma once

#include <cstdint>
#include <string_view>

namespace navarel {

// A decimal integer at the start of the text: an optional sign, then digits
// up to the first other character. Text without digits reads as 0, and
// values beyond the 32-bit range saturate instead of wrapping.
std::int32_t ParseLeadingDecimal(std::string_view text);

// The same after leading blanks (space, tab, line feed, vertical tab, form
// feed, carriage return), as C's strtol reads a number.
std::int32_t ParseDecimal(std::string_view text);

// The value of a hexadecimal digit of either case, or -1 for any other
// character.
int HexDigitValue(char c);

}  // namespace navarel
