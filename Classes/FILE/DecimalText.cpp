/*
 * Parses decimal integers, saturating them to the 32-bit range, and gives hexadecimal digit
 * values. ParseDecimal skips the leading blanks and hands the rest to ParseLeadingDecimal.
 */
#include "FILE/DecimalText.h"

#include <algorithm>
#include <limits>

namespace navarel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int32_t ParseLeadingDecimal(std::string_view text)
{
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        // A sign with no digits after it, such as "-", reads as 0.
        negative = text[position] == '-';
        ++position;
    }
    // One past the largest magnitude is enough to saturate either sign.
    constexpr std::int64_t limit = std::int64_t {std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
        magnitude = std::min(magnitude * 10 + (text[position] - '0'), limit);
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t ParseDecimal(std::string_view text)
{
    std::size_t position = 0;
    // Only these ASCII blanks are skipped, and only before the sign, so "- 5" reads as 0.
    while (position < text.size() && IsBlank(text[position]))
        ++position;
    return ParseLeadingDecimal(text.substr(position));
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character, including a sign or a blank, gives -1.
    return -1;
}

}  // namespace navarel
