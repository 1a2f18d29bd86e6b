#pragma once

#include "FILE/Charset.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Byte-string transformations offered to scenarios by the "var" tag.
namespace navarel::text_transforms {

// Every byte except A-Z, a-z, 0-9, "-", ".", "_" and "~" as "%XX" with
// upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);

// "+" becomes a blank and "%XX" the byte XX. A percent sign without two
// hexadecimal digits after it is copied as it is.
std::string UrlDecode(std::string_view text);

// Base64 with the standard alphabet, padded with "=".
std::string Base64Encode(std::string_view bytes);

// Base64 of the HMAC-SHA1 of message under key. Keys shorter than the
// 20-byte digest are refused with the empty string.
std::string HmacSha1Base64(std::string_view message, std::string_view key);

// Replaces every numeric character reference "&#NNN;" or "&#xHHHH;" by the
// UTF-8 form of the UTF-16 code unit it names (the number truncated to 16
// bits). The one character after the digits is taken as the closing ";" and
// dropped. "&#" without digits is kept as text; a lone surrogate becomes "?".
std::string CharacterReferencesToUtf8(std::string_view text);

// Splits text at every delimiter that is not preceded by the escape. The
// escape is dropped and the character after it kept whatever it is.
// Characters of the charset are stepped whole, so a trail byte never
// matches a delimiter or an escape. An empty text gives one empty piece; an
// empty delimiter splits nothing.
std::vector<std::string> SplitEscaped(
    std::string_view text, std::string_view delimiter, std::string_view escape, Charset charset);

// Fills in a date pattern: "yyyy" becomes the four-digit year, or else "yy"
// its last two digits; "MM" the two-digit month, or else "M" the month
// without a leading zero; likewise "dd"/"d" the day, "hh"/"h" the hour
// (0-23), "mm"/"m" the minute and "ss"/"s" the second. Every occurrence is
// replaced, field by field in that order.
std::string FormatDateTime(std::string_view pattern, const std::tm& time);

}  // namespace navarel::text_transforms
