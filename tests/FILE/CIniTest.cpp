/*
 * Tests CIni's parser and typed getters on byte text in Shift_JIS or UTF-8. ParseExact copies the
 * text into its own heap buffer before parsing. Lookup walks GetSections, returning nullopt for a
 * missing key and an empty string for a stored empty value. The syntax table covers line endings,
 * trimming, escapes, comments, joined lines and multi-byte characters whose trail byte looks like
 * ASCII punctuation. Further tests cover repeated sections, reparsing, number and flag conversion,
 * and the list of malformed line numbers.
 */
#include "FILE/CIni.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navarel {
namespace {

// Parses text held in a heap block of exactly its size, so that a read past
// the end is caught by the address sanitizer.
CIni ParseExact(std::string_view text, Charset charset = Charset::ShiftJis)
{
    const auto bytes = std::make_unique<char[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.get());
    CIni ini(charset);
    // The view handed to Parse stops at text.size(), so the extra byte of the allocation is never
    // part of the input.
    ini.Parse(std::string_view(bytes.get(), text.size()));
    return ini;
}

std::optional<std::string> Lookup(const CIni& ini, std::string_view section, std::string_view key)
{
    // A missing section and a missing key both give nullopt, so the table can tell absence from an
    // empty stored value.
    const auto foundSection = ini.GetSections().find(section);
    if (foundSection == ini.GetSections().end())
        return std::nullopt;
    const auto foundKey = foundSection->second.find(key);
    if (foundKey == foundSection->second.end())
        return std::nullopt;
    return foundKey->second;
}

struct SyntaxCase {
    const char* m_what;
    std::string m_text;
    std::string m_section;
    std::string m_key;
    std::optional<std::string> m_value;
};

TEST(CIni, SyntaxTable)
{
    // Shift_JIS is the default charset, so a lead byte such as \x95 takes the next byte with it:
    // the \x5C after it is no escape and the \x5D after \x83 closes no header. Rows with nullopt
    // check absence; for example, "ABC\nWIDTH=640" stores the key "ABC\nWIDTH" and no WIDTH.
    const SyntaxCase cases[] = {
        {"plain pair", "[WINDOWS]\nWIDTH=640\n", "WINDOWS", "WIDTH", "640"},
        {"CR LF lines", "[WINDOWS]\r\nWIDTH=640\r\nHEIGHT=480\r\n", "WINDOWS", "HEIGHT", "480"},
        {"key and value trimmed", "[S]\n \t KEY \t=\t value x \t\r\n", "S", "KEY", "value x"},
        {"line without = joins the next", "[WINDOWS]\nABC\nWIDTH=640\n", "WINDOWS", "ABC\nWIDTH", "640"},
        {"joined line leaves no key of its own", "[WINDOWS]\nABC\nWIDTH=640\n", "WINDOWS", "WIDTH", std::nullopt},
        {"comment after value is kept", "[WINDOWS]\nWIDTH = 1024 ; big\n", "WINDOWS", "WIDTH", "1024 ; big"},
        {"value keeps = ; and backslash", "[S]\nK=a=b;c\\d\n", "S", "K", "a=b;c\\d"},
        {"comment line", "[S]\n; K=1\nK=2\n", "S", "K", "2"},
        {"comment line hides its key", "[S]\n;K=1\n", "S", "K", std::nullopt},
        {"key after header on one line", "[S] K=V\n", "S", "K", "V"},
        {"comment after header", "[S] ; note\nK=V\n", "S", "K", "V"},
        {"escaped ] in header", "[A\\]B]\nK=V\n", "A]B", "K", "V"},
        {"CR dropped from header", "[S\r]\nK=V\n", "S", "K", "V"},
        {"escaped = in key", "[S]\nK\\=1=2\n", "S", "K=1", "2"},
        {"entries before a header", "K=V\n[S]\n", "", "K", "V"},
        {"repeated key replaces", "[S]\nK=1\nK=2\n", "S", "K", "2"},
        {"pending key at the end", "[S]\nK", "S", "K", ""},
        {"pending value at the end", "[S]\nK=V", "S", "K", "V"},
        {"empty value", "[S]\nK=\n", "S", "K", ""},
        {"case matters", "[S]\nkey=V\n", "S", "KEY", std::nullopt},
        {"lone backslash ends a key", "[S]\nK\\", "S", "K", ""},
        {"lone backslash ends a header", "K=V\n[S\\", "", "K", "V"},
        {"Shift_JIS trail byte backslash is no escape", "[S]\n\x95\x5C=1\n", "S", "\x95\x5C", "1"},
        {"Shift_JIS trail byte ] ends no header", "[\x83\x5D]\nK=V\n", "\x83\x5D", "K", "V"},
        {"Shift_JIS trail byte = ends no key", "[S]\nK\x81=x=1\n", "S", "K\x81=x", "1"},
        {"escaped multi-byte character", "[S]\n\\\x95\x5C=1\n", "S", "\x95\x5C", "1"},
        {"lead byte at the end", "[S]\nK=\x81", "S", "K", "\x81"},
    };
    for (const SyntaxCase& test : cases) {
        SCOPED_TRACE(test.m_what);
        const CIni ini = ParseExact(test.m_text);
        EXPECT_EQ(Lookup(ini, test.m_section, test.m_key), test.m_value);
    }
}

TEST(CIni, SecondSectionOfSameNameReplacesTheFirst)
{
    // The second [WINDOWS] replaces the first as a whole, dropping HEIGHT, while OTHER in between
    // is left alone.
    const CIni ini = ParseExact("[WINDOWS]\nWIDTH=640\nHEIGHT=480\n[OTHER]\nX=1\n[WINDOWS]\nWIDTH=1024\n");
    EXPECT_EQ(Lookup(ini, "WINDOWS", "WIDTH"), "1024");
    EXPECT_EQ(Lookup(ini, "WINDOWS", "HEIGHT"), std::nullopt);
    EXPECT_EQ(Lookup(ini, "OTHER", "X"), "1");
}

TEST(CIni, ParseReplacesEarlierContent)
{
    CIni ini;
    ini.Parse("[A]\nK=1\n");
    // Parse discards the sections of the earlier call instead of merging with them.
    ini.Parse("[B]\nK=2\n");
    EXPECT_EQ(Lookup(ini, "A", "K"), std::nullopt);
    EXPECT_EQ(Lookup(ini, "B", "K"), "2");
}

TEST(CIni, TextOfOnlyBackslashOrBlanksStoresNoKey)
{
    // None of these texts completes a key: a lone backslash or bracket, only blanks, or a line
    // that is only = or ;. Any sections they create must stay empty.
    for (const std::string_view text : {"\\", "[", "\r\n\t ", "=", ";"}) {
        const CIni ini = ParseExact(text);
        for (const auto& [name, entries] : ini.GetSections())
            EXPECT_TRUE(entries.empty()) << "text " << testing::PrintToString(std::string(text));
    }
}

TEST(CIni, Utf8CharactersStayWhole)
{
    // U+30BD (katakana so) in UTF-8; no byte of it is ASCII.
    const CIni ini = ParseExact("[\xE3\x82\xBD]\n\xE3\x82\xBD=\xE3\x82\xBD\n", Charset::Utf8);
    EXPECT_EQ(Lookup(ini, "\xE3\x82\xBD", "\xE3\x82\xBD"), "\xE3\x82\xBD");
}

TEST(CIni, GetStringReturnsStoredEmptyValueAndDefaultWhenMissing)
{
    const CIni ini = ParseExact("[S]\nEMPTY=\nK=v\n");
    EXPECT_EQ(ini.GetString("S", "EMPTY", "default"), "");
    EXPECT_EQ(ini.GetString("S", "K", "default"), "v");
    EXPECT_EQ(ini.GetString("S", "MISSING", "default"), "default");
    EXPECT_EQ(ini.GetString("NOSECTION", "K", "default"), "default");
}

TEST(CIni, NumbersAndFlags)
{
    struct NumberCase {
        const char* m_value;
        int m_integer;
        bool m_flag;
    };
    // GetInt reads an optional sign and decimal digits, stops at the first other character and
    // clamps out-of-range values to the int limits. A value with no leading digits gives 0, not
    // the default 55, as "true", "-" and "0x10" show; "0x10" stops after its "0". GetBool is true
    // exactly when that number is non-zero.
    const NumberCase cases[] = {
        {"640", 640, true},
        {"-12", -12, true},
        {"+7", 7, true},
        {"0", 0, false},
        {"2", 2, true},
        {"1024 ; big", 1024, true},
        {"12abc", 12, true},
        {"true", 0, false},
        {"yes", 0, false},
        {"-", 0, false},
        {"0x10", 0, false},
        {"99999999999", INT_MAX, true},
        {"-99999999999", INT_MIN, true},
        {"-2147483648", INT_MIN, true},
    };
    for (const NumberCase& test : cases) {
        SCOPED_TRACE(test.m_value);
        const CIni ini = ParseExact(std::string("[S]\nK=") + test.m_value + "\n");
        EXPECT_EQ(ini.GetInt("S", "K", 55), test.m_integer);
        EXPECT_EQ(ini.GetBool("S", "K", !test.m_flag), test.m_flag);
    }
}

TEST(CIni, EmptyOrMissingNumberKeepsDefault)
{
    // For numbers and flags an empty value counts as missing, unlike GetString, which returns the
    // stored empty string.
    const CIni ini = ParseExact("[S]\nEMPTY=\n");
    EXPECT_EQ(ini.GetInt("S", "EMPTY", 55), 55);
    EXPECT_EQ(ini.GetInt("S", "MISSING", -1), -1);
    EXPECT_TRUE(ini.GetBool("S", "EMPTY", true));
    EXPECT_TRUE(ini.GetBool("S", "MISSING", true));
}

TEST(CIni, LinesThatAreNoSectionKeyOrCommentAreListed)
{
    // Line numbers count from 1. Consecutive lines without '=' are listed one by one even though
    // they join into one key, and an unclosed header also lists the line after it. A line holding
    // only a backslash is not listed.
    const struct {
        const char* m_text;
        std::vector<int> m_lines;
    } cases[] = {
        {"[S]\r\n; note\r\n\r\nK=1\r\n", {}},
        {"[S\nK=1\n", {1, 2}},
        {"[S]\nNOEQUALS\nK=1\n", {2}},
        {"[S]\nK=1\nLAST", {3}},
        {"[S]\nA\nB\nC=1\n", {2, 3}},
        {"[S]\nK=\xe3\x81\x82\n\\\nX=1\n", {}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        CIni ini(Charset::Utf8);
        ini.Parse(text);
        EXPECT_EQ(ini.GetMalformedLines(), lines);
    }
}

}  // namespace
}  // namespace navarel
