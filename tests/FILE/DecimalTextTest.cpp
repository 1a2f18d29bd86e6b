/*
 * Checks two parsers of a signed decimal int32 over a string_view. Both take an optional sign and
 * then digits, stop at the first non-digit, give 0 when no digit follows the sign, and clamp to
 * INT_MIN or INT_MAX. Only ParseDecimal first skips the six C whitespace characters.
 */
#include "FILE/DecimalText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace navarel {
namespace {

TEST(DecimalText, ReadsSignAndDigitsAndSaturates)
{
    struct Case {
        std::string_view text;
        std::int32_t leading;
        std::int32_t afterBlanks;
    };
    using namespace std::string_view_literals;
    // The last case uses sv so the embedded NUL stays in the view; parsing stops at the NUL and
    // gives 5.
    const Case cases[] = {
        {"640", 640, 640},
        {"-12", -12, -12},
        {"+7", 7, 7},
        {"12abc", 12, 12},
        {"0x10", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"abc", 0, 0},
        {"2147483647", INT_MAX, INT_MAX},
        {"2147483648", INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN},
        {"-2147483649", INT_MIN, INT_MIN},
        {"99999999999999999999999", INT_MAX, INT_MAX},
        {"  -42px", 0, -42},
        {"\t\n\v\f\r5", 0, 5},
        {"- 5", 0, 0},
        {"5\0"
         "7"sv,
            5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(ParseLeadingDecimal(c.text), c.leading);
        EXPECT_EQ(ParseDecimal(c.text), c.afterBlanks);
    }
}

}  // namespace
}  // namespace navarel
