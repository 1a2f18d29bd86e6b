/*
 * Checks CVariant, a value held either as a 32-bit integer or as a string, which reads out in the
 * other form on request. A string reads as an unsigned 32-bit number, with the base chosen by a 0x
 * prefix. The reading stops at the first byte that is not a digit, gives all ones when out of
 * range, and is then taken as signed. IsNumeric decides whether a string counts as a number, which
 * the expression evaluator uses to choose between addition and concatenation. Setting one form
 * replaces whatever was read from the other before.
 */
#include "VARIABLE/CVariant.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace navarel {
namespace {

// One conversion case: the string to store and the integer GetInt must return for it.
struct StringToIntCase {
    const char* text;
    std::int32_t expected;
};

TEST(Variant, NewVariantIsTheIntegerZero)
{
    const CVariant value;
    EXPECT_FALSE(value.IsString());
    EXPECT_EQ(value.GetInt(), 0);
    EXPECT_EQ(value.GetString(), "0");
}

TEST(Variant, StringReadsAsUnsigned32BitNumberTakenAsSigned)
{
    // "010" is decimal 10, not octal. Leading blanks are skipped only for a decimal reading, and
    // "12abc" stops at the first letter. "-4294967295" gives 1 because negating 4294967295 modulo
    // 2^32 leaves 1.
    const StringToIntCase cases[] = {
        {"0x10", 16},
        {"0X1f", 31},
        {"010", 10},
        {"-5", -5},
        {"+7", 7},
        {" \t42", 42},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0x", 0},
        {"0xg", 0},
        {"0x-1", 0},
        {" 0x10", 0},  // the base is chosen from the first two bytes only
        {"-0x10", 0},
        {"2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", -1},  // out of range gives all ones
        {"99999999999999999999", -1},
        {"-4294967295", 1},  // a minus sign negates modulo 2^32
        {"-4294967296", -1},
        {"0xFFFFFFFF", -1},
        {"0x100000000", -1},
    };
    for (const auto& [text, expected] : cases) {
        CVariant value;
        value.SetString(text);
        EXPECT_EQ(value.GetInt(), expected) << '"' << text << '"';
        EXPECT_TRUE(value.IsString()) << '"' << text << '"';
        // Reading the integer leaves the stored text untouched, including its prefix and trailing
        // letters.
        EXPECT_EQ(value.GetString(), text);
    }
}

TEST(Variant, IsNumericDecidesBetweenAdditionAndConcatenation)
{
    // Unlike the integer reading above, IsNumeric rejects leading blanks and a plus sign. It
    // accepts a lone "-" and a lone "0x", which read as 0.
    const std::pair<const char*, bool> cases[] = {
        {"123", true},
        {"-12", true},
        {"-", true},
        {"0x", true},
        {"0xff", true},
        {"0XAb", true},
        {"", false},
        {" 5", false},
        {"+5", false},
        {"5 ", false},
        {"0x1G", false},
        {"1.5", false},
        {"--1", false},
        {"-0x10", false},
        {"abc", false},
    };
    for (const auto& [text, numeric] : cases) {
        CVariant value;
        value.SetString(text);
        EXPECT_EQ(value.IsNumeric(), numeric) << '"' << text << '"';
    }
    // An integer value always counts as numeric.
    EXPECT_TRUE(CVariant(-7).IsNumeric());
}

TEST(Variant, IntegerFormatsInDecimal)
{
    EXPECT_EQ(CVariant(-5).GetString(), "-5");
    // INT_MIN formats without overflow, giving its full magnitude.
    EXPECT_EQ(CVariant(INT_MIN).GetString(), "-2147483648");
    EXPECT_EQ(CVariant(INT_MAX).GetString(), "2147483647");
}

TEST(Variant, SettingAValueReplacesTheCachedOtherForm)
{
    CVariant value;
    value.SetString("5");
    EXPECT_EQ(value.GetInt(), 5);
    value.SetString("0x7");
    EXPECT_EQ(value.GetInt(), 7);
    value.SetInt(3);
    EXPECT_FALSE(value.IsString());
    EXPECT_EQ(value.GetString(), "3");
    value.SetInt(-40);
    EXPECT_EQ(value.GetString(), "-40");
    value.SetString("abc");
    EXPECT_TRUE(value.IsString());
    EXPECT_EQ(value.GetInt(), 0);
}

}  // namespace
}  // namespace navarel
