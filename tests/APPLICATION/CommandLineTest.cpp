/*
 * Tests ParseCommandLine, JoinCommandLine and CFrontEndOptions. Parsing builds a map in which an
 * option word keeps its name after the leading slash or dash and takes the next plain word as its
 * value. Plain words get the keys "0", "1" and so on. Joining quotes arguments so that they parse
 * back unchanged, and CFrontEndOptions removes its own --game option and joins the rest.
 */
#include "APPLICATION/CommandLine.h"
#include "APPLICATION/CFrontEndOptions.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

TEST(ParseCommandLine, Tokens)
{
    struct Case {
        const char* m_text;
        CArgumentMap m_expected;
    };
    // A repeated option keeps its last value, and an option followed by another option gets an
    // empty value. A colon stays in the name, and single or double quotes group words. A quote
    // inside a word is kept as a character, and an open quote runs to the end.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"/s", {{"s", ""}}},
        {"/S", {{"S", ""}}},
        {"/p 1234", {{"p", "1234"}}},
        {"/c:0012", {{"c:0012", ""}}},
        {"save1 \"my file\"", {{"0", "save1"}, {"1", "my file"}}},
        {"-a -b x", {{"a", ""}, {"b", "x"}}},
        {"-a   /b", {{"a", ""}, {"b", ""}}},
        {"/x 'a b' y", {{"x", "a b"}, {"0", "y"}}},
        {"  a   b  ", {{"0", "a"}, {"1", "b"}}},
        {"/a 1 /a 2", {{"a", "2"}}},
        {"/s   ", {{"s", ""}}},
        {"\"unterminated value", {{"0", "unterminated value"}}},
        {"a\"b c", {{"0", "a\"b"}, {"1", "c"}}},
        {"\"\" x", {{"0", ""}, {"1", "x"}}},
        {"/fsr save", {{"fsr", "save"}}},
        {"\"a\"b", {{"0", "a"}, {"1", "b"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_text);
        EXPECT_EQ(ParseCommandLine(test.m_text), test.m_expected);
    }
}

TEST(JoinCommandLine, ArgumentsParseBackUnchanged)
{
    const std::vector<std::string> arguments {"plain", "with space", "", "'starts with quote", "\"starts with double",
        "say \"hi\" there", "it's here", "tab\tinside", "x"};
    const CArgumentMap parsed = ParseCommandLine(JoinCommandLine(arguments));
    ASSERT_EQ(parsed.size(), arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(parsed.at(std::to_string(i)), arguments[i]);
}

TEST(JoinCommandLine, OptionsKeepTheirValues)
{
    EXPECT_EQ(ParseCommandLine(JoinCommandLine({"/p", "1234", "/title", "my game"})),
        (CArgumentMap {{"p", "1234"}, {"title", "my game"}}));
}

TEST(CFrontEndOptions, GameFolderNeverReachesTheGameArguments)
{
    CFrontEndOptions options;
    std::string error;
    // Read returns false on success. The folder is taken out and the rest is joined, with "my
    // file" quoted.
    ASSERT_FALSE(options.Read({"/s", "--game=/games/one", "my file"}, error)) << error;
    EXPECT_EQ(options.GetGameFolder(), "/games/one");
    EXPECT_EQ(options.GetCommandLine(), "/s \"my file\"");
}

TEST(CFrontEndOptions, LastGameFolderWins)
{
    CFrontEndOptions options;
    std::string error;
    ASSERT_FALSE(options.Read({"--game=a", "--game=b"}, error)) << error;
    EXPECT_EQ(options.GetGameFolder(), "b");
    EXPECT_EQ(options.GetCommandLine(), "");
}

TEST(CFrontEndOptions, DoubleDashHandsTheRestOn)
{
    CFrontEndOptions options;
    std::string error;
    ASSERT_FALSE(options.Read({"x", "--", "--game=a", "--"}, error)) << error;
    EXPECT_FALSE(options.GetGameFolder().has_value());
    // After --, words are no longer read as options. The game later parses --game=a as the option
    // -game=a and -- as the option -.
    EXPECT_EQ(ParseCommandLine(options.GetCommandLine()), (CArgumentMap {{"0", "x"}, {"-game=a", ""}, {"-", ""}}));
}

TEST(CFrontEndOptions, BadOptionsFailWithAMessage)
{
    for (const char* argument : {"--unknown", "--game", "--game=", "--=x"}) {
        SCOPED_TRACE(argument);
        CFrontEndOptions options;
        std::string error;
        // Each of these fails: an unknown option, --game with no value or with an empty one, and
        // an empty name.
        EXPECT_TRUE(options.Read({argument}, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(CFrontEndOptions, UsageNamesEveryOption)
{
    EXPECT_NE(CFrontEndOptions::GetUsage().find("--game=DIR"), std::string::npos);
}

}  // namespace
}  // namespace navarel
