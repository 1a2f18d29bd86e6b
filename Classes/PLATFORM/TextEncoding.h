#pragma once

#include <string>
#include <string_view>

namespace navarel::platform {

// The byte encodings the engine converts between. Shift_JIS is taken in the
// form the games were written in, with the vendor extensions (circled
// numbers, wave dash) that plain Shift_JIS lacks. ISO-2022-JP is 7-bit and
// switches character sets with escape sequences.
enum class TextEncoding { ShiftJis, EucJp, Utf8, Iso2022Jp };

// Converts text between encodings. A byte sequence that is not valid in the
// source encoding, or a character the target cannot express, becomes one
// "?" per byte, so log and title text always comes through.
std::string ConvertText(std::string_view text, TextEncoding from, TextEncoding to);

}  // namespace navarel::platform
