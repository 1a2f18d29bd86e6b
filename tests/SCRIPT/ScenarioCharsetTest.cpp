/*
 * Parses the same Japanese words in Shift_JIS, UTF-8 and EUC-JP, and checks that no byte inside a
 * multi-byte character is taken as scenario syntax. Each case builds its source and its expected
 * blocks from one Words table, so a single list of cases runs against all three charsets, each
 * with its own bytes. Further tests read the bytes with the wrong charset, to show that the chosen
 * charset matters, and end the data on a cut-short character.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace navarel::test {
namespace {

// The same Japanese words in each charset. In Shift_JIS several of them have
// trail bytes that equal ASCII syntax: 表 ソ 予 end in 0x5C ("\\"), ー in
// 0x5B ("["), 転 in 0x5D ("]"), 機 and the full-width space in 0x40 ("@").
struct Words {
    const char* charsetName;
    Charset charset;
    std::string hyou;  // 表
    std::string hyouji;  // 表示
    std::string so;  // ソ
    std::string yoteihyou;  // 予定表
    std::string deeta;  // データ
    std::string tensou;  // 転送
    std::string kinou;  // 機能
    std::string space;  // full-width space
    std::string maru;  // 。
};

// Only in this table can a trail byte equal ASCII syntax. In the UTF-8 and EUC-JP tables every
// byte of a multi-byte character is 0x80 or above.
const Words ShiftJis {
    "Shift_JIS",
    Charset::ShiftJis,
    "\x95\x5C",
    "\x95\x5C\x8E\xA6",
    "\x83\x5C",
    "\x97\x5C\x92\xE8\x95\x5C",
    "\x83\x66\x81\x5B\x83\x5E",
    "\x93\x5D\x91\x97",
    "\x8B\x40\x94\x5C",
    "\x81\x40",
    "\x81\x42",
};

const Words Utf8 {
    "UTF-8",
    Charset::Utf8,
    "\xE8\xA1\xA8",
    "\xE8\xA1\xA8\xE7\xA4\xBA",
    "\xE3\x82\xBD",
    "\xE4\xBA\x88\xE5\xAE\x9A\xE8\xA1\xA8",
    "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF",
    "\xE8\xBB\xA2\xE9\x80\x81",
    "\xE6\xA9\x9F\xE8\x83\xBD",
    "\xE3\x80\x80",
    "\xE3\x80\x82",
};

const Words EucJp {
    "EUC-JP",
    Charset::EucJp,
    "\xC9\xBD",
    "\xC9\xBD\xBC\xA8",
    "\xA5\xBD",
    "\xCD\xBD\xC4\xEA\xC9\xBD",
    "\xA5\xC7\xA1\xBC\xA5\xBF",
    "\xC5\xBE\xC1\xF7",
    "\xB5\xA1\xC7\xBD",
    "\xA1\xA1",
    "\xA1\xA3",
};

// Both source and expected are functions of a Words table, so one case yields a matching source
// and block list in each charset.
struct CharsetCase {
    const char* what;
    std::function<std::string(const Words&)> source;
    std::function<std::vector<CScriptBlock>(const Words&)> expected;
};

const std::vector<CharsetCase> Cases {
    {"a trail byte 0x5C before a bracket does not escape it", [](const Words& w) { return w.hyouji + "[wait]"; },
        [](const Words& w) {
            return std::vector {Text(1, w.hyouji), Tag(1, "wait")};
        }},
    {"a trail byte 0x5C at the end of a line does not join lines",
        [](const Words& w) { return w.yoteihyou + "\n" + w.so + "\n"; },
        [](const Words& w) {
            return std::vector {Text(1, w.yoteihyou), Text(2, w.so)};
        }},
    {"a trail byte 0x5B does not open a tag", [](const Words& w) { return w.deeta + "\n[wait]"; },
        [](const Words& w) {
            return std::vector {Text(1, w.deeta), Tag(2, "wait")};
        }},
    {"a trail byte 0x40 is not the @ tag", [](const Words& w) { return w.kinou + "\n"; },
        [](const Words& w) { return std::vector {Text(1, w.kinou)}; }},
    {"a trail byte 0x5D does not close a tag", [](const Words& w) { return "[image name=" + w.tensou + " a=1]"; },
        [](const Words& w) {
            // The whole word is kept as the parameter value, and the tag still closes at the real
            // bracket.
            return std::vector {Tag(1, "image", {{"a", "1"}, {"name", w.tensou}})};
        }},
    {"a trail byte 0x5C before a closing quote does not escape it",
        [](const Words& w) { return "[image text=\"" + w.so + "\" a=1]"; },
        [](const Words& w) {
            return std::vector {Tag(1, "image", {{"a", "1"}, {"text", w.so}})};
        }},
    {"a trail byte 0x5C before a comma does not escape it in line tag items",
        [](const Words& w) { return "chara " + w.so + "," + w.hyouji + "\n"; },
        [](const Words& w) {
            // The settings map the first line-tag item to name and the second to face, so the two
            // words split at the comma.
            return std::vector {Tag(1, "chara", {{"face", w.hyouji}, {"name", w.so}})};
        }},
    {"a label with a Japanese name", [](const Words& w) { return "*" + w.hyouji + "\n"; },
        [](const Words& w) { return std::vector {Label(1, w.hyouji)}; }},
    {"a full-width space starting a line is text, not a blank", [](const Words& w) { return w.space + w.hyouji; },
        [](const Words& w) { return std::vector {Text(1, w.space + w.hyouji)}; }},
    {"an escape takes a whole double-byte character", [](const Words& w) { return "\\" + w.hyouji + "@"; },
        [](const Words& w) {
            // The backslash takes the whole first character as text, and the @ that follows is
            // still a tag.
            return std::vector {Text(1, w.hyouji), Tag(1, "@")};
        }},
    {"a comment ends Japanese text", [](const Words& w) { return w.hyouji + ";" + w.so + "\n" + w.kinou; },
        [](const Words& w) {
            return std::vector {Text(1, w.hyouji), Text(2, w.kinou)};
        }},
    {"the last character of a line is looked up whole",
        [](const Words& w) {
            return "[&scpsupport mode=add char=" + w.maru + " command=@]\n" + w.hyouji + w.maru + "\n";
        },
        [](const Words& w) {
            return std::vector {Text(2, w.hyouji + w.maru), Tag(2, "@")};
        }},
    {"a last character with trail byte 0x5C",
        [](const Words& w) { return "[&scpsupport mode=add char=" + w.hyou + " command=@]\n" + w.yoteihyou + "\n"; },
        [](const Words& w) {
            return std::vector {Text(2, w.yoteihyou), Tag(2, "@")};
        }},
    {"a tag right after a multi-byte character", [](const Words& w) { return w.hyouji + w.maru + "[wait]" + w.so; },
        [](const Words& w) {
            return std::vector {Text(1, w.hyouji + w.maru), Tag(1, "wait"), Text(1, w.so)};
        }},
    {"embedded Lua keeps its text byte for byte", [](const Words& w) { return "[lua]s = \"" + w.so + "\"[/lua]"; },
        [](const Words& w) {
            // Between the lua tags the source becomes the script parameter, quotes and all.
            return std::vector {Tag(1, "lua", {{"script", "s = \"" + w.so + "\""}})};
        }},
};

TEST(ScenarioCharset, MultiByteCharactersAreNeverSyntax)
{
    for (const Words* words : {&ShiftJis, &Utf8, &EucJp}) {
        // The chara settings are built for each charset, and every case then runs against them.
        const auto tagSettings = MakeTagSettings("[chara]\n0=name\n1=face\n", words->charset);
        for (const CharsetCase& testCase : Cases) {
            SCOPED_TRACE(std::string(words->charsetName) + ": " + testCase.what);
            EXPECT_EQ(ParseScenario(testCase.source(*words), words->charset, tagSettings), testCase.expected(*words));
        }
    }
}

// Read with the wrong charset, the same bytes do fall apart; this shows the
// cases above depend on the charset actually chosen.
TEST(ScenarioCharset, StepsByTheCharsetGiven)
{
    // Read as UTF-8, the Shift_JIS bytes do not split into this text and tag.
    EXPECT_NE(ParseScenario(ShiftJis.hyouji + "[wait]", Charset::Utf8),
        (std::vector {Text(1, ShiftJis.hyouji), Tag(1, "wait")}));
    // Likewise, UTF-8 bytes read as Shift_JIS do not split into this text and tag.
    EXPECT_NE(
        ParseScenario(Utf8.maru + "[wait]", Charset::ShiftJis), (std::vector {Text(1, Utf8.maru), Tag(1, "wait")}));
}

// A lead byte at the very end of the data is a character cut short: it is
// taken as it is and nothing is read beyond it.
TEST(ScenarioCharset, TruncatedCharacterAtTheEnd)
{
    const std::string lead = "\x95";
    // The escape takes the lone lead byte as it is, so the text ends with that byte.
    EXPECT_EQ(ParseScenario("a\\" + lead, Charset::ShiftJis, nullptr, Bare::Off), (std::vector {Text(1, "a" + lead)}));
    // A tag left open at the end of the data yields no block.
    EXPECT_EQ(ParseScenario("[image a=" + lead, Charset::ShiftJis), std::vector<CScriptBlock> {});
    // The first two bytes of a four-byte UTF-8 character are kept as text.
    EXPECT_EQ(ParseScenario("\xF0\x9F", Charset::Utf8), (std::vector {Text(1, "\xF0\x9F")}));
}

}  // namespace
}  // namespace navarel::test
