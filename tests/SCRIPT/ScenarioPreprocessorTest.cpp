/*
 * Tests the preprocessor layer of the scenario parser. This layer covers line tags, whose
 * comma-separated items get parameter names from tag settings. It also covers the &linetag,
 * &scpsupport and &autoinsert directives, which change how lines are read or add scripts at line
 * boundaries. Each table of cases runs through ExpectBlocks, which parses UTF-8 source with one
 * tag-settings object, or none, and compares the whole block list. The parser's reported messages
 * are matched against the exact strings below.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// Expected for a line tag with items when there are no tag settings at all.
const std::string NoTagSettingsMessage =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。";
// Expected when settings exist but have no section for the tag, or fewer named positions than the
// tag has items.
const std::string NotConfiguredMessage =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからないか、不足しているため、"
    "無視されます。";
const std::string BadModeMessage = "&scpsupport modeパラメータが不正です。";

// Tag settings for the tests that pass them. chara names two positions, se and lua one each, and
// &autoinsert two, so that directive can also be written as a line tag.
const char* const TagIni = "[chara]\n0=name\n1=face\n"
                           "[se]\n0=file\n"
                           "[&autoinsert]\n0=target\n1=command\n"
                           "[lua]\n0=file\n";

// One table row: what labels failures through SCOPED_TRACE, and expected is the complete block
// list.
struct PreprocessorCase {
    const char* what;
    std::string source;
    std::vector<CScriptBlock> expected;
};

// A null tagSettings stands for a game without tag.ini. Every row gets a fresh parser through
// ParseScenario, so no directive state carries from one row to the next.
void ExpectBlocks(const std::vector<PreprocessorCase>& cases, std::shared_ptr<const CIni> tagSettings)
{
    for (const PreprocessorCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(ParseScenario(testCase.source, Charset::Utf8, tagSettings), testCase.expected);
    }
}

// Items split at commas only, keep their blanks and map to names by position, so "chara taro,"
// still fills face with an empty value. A backslash-comma stays inside an item, and a semicolon is
// not a comment there. A tag with no section, or more items than named positions, becomes the
// not-configured message, while a tag with no items needs no settings. A line tag may also be a
// directive or a lua block; the lua block takes the rest up to [/lua] as its script and the line
// of the closing tag, 3.
TEST(ScenarioPreprocessor, LineTagsTakeParameterNamesFromTagSettings)
{
    ExpectBlocks(
        {
            {"items in position order", "chara taro,smile\n", {Tag(1, "chara", {{"face", "smile"}, {"name", "taro"}})}},
            {"items keep their blanks", "chara  taro , smile\n",
                {Tag(1, "chara", {{"face", " smile"}, {"name", "taro "}})}},
            {"an empty last item", "chara taro,\n", {Tag(1, "chara", {{"face", ""}, {"name", "taro"}})}},
            {"a trailing blank makes one empty item", "chara \n", {Tag(1, "chara", {{"name", ""}})}},
            {"an escaped comma stays in the item", "chara a\\,b,c\n",
                {Tag(1, "chara", {{"face", "c"}, {"name", "a,b"}})}},
            {"items know no comments", "se a;b\n", {Tag(1, "se", {{"file", "a;b"}})}},
            {"the last line needs no newline", "se a", {Tag(1, "se", {{"file", "a"}})}},
            {"CRLF ends the last item", "se a\r\nse b\r\n",
                {Tag(1, "se", {{"file", "a"}}), Tag(2, "se", {{"file", "b"}})}},
            {"no items needs no settings", "wait\n", {Tag(1, "wait")}},
            {"more items than named positions", "\nse a,b\n", {Message(2, NotConfiguredMessage)}},
            {"a tag without a section", "shake 1\n", {Message(1, NotConfiguredMessage)}},
            {"a line tag may be a directive", "&autoinsert lineend,@\n\xE3\x81\x82\n",
                {Text(2, "\xE3\x81\x82"), Tag(2, "@")}},
            {"a line tag may be lua", "lua a.lua\nx = 1\n[/lua]\n",
                {Tag(3, "lua", {{"file", "a.lua"}, {"script", "\nx = 1\n"}})}},
        },
        MakeTagSettings(TagIni));
}

// Without settings, any line tag with items becomes the no-settings message on the tag's own line,
// 3 after two blank lines. A tag without items is still a tag.
TEST(ScenarioPreprocessor, LineTagsWithoutTagSettings)
{
    ExpectBlocks(
        {
            {"items become a message on the tag's line", "\n\nchara taro,smile\n", {Message(3, NoTagSettingsMessage)}},
            {"no items still make a tag", "chara\n", {Tag(1, "chara")}},
        },
        nullptr);
}

// [&linetag allow=N prefix=P] decides which lines start a line command. With a prefix, only lines
// starting with its first byte do, and letter-initial lines become text. allow without a prefix
// brings back bare commands and drops the earlier prefix, and allow 0 turns line commands off.
// Labels stay in every case. allow is read as an integer: missing, non-numeric or 000 give 0, and
// -1 counts as on. A tab before the prefix still makes a tag.
TEST(ScenarioPreprocessor, LineTagDirectiveSwitchesLineCommands)
{
    ExpectBlocks(
        {
            {"a prefix makes line tags while * stays labels and letters are text",
                "[&linetag allow=1 prefix=#]\n#chara taro,smile\n*label\nhello\n\t#wait\n",
                {Tag(2, "chara", {{"face", "smile"}, {"name", "taro"}}), Label(3, "label"), Text(4, "hello"),
                    Tag(5, "wait")}},
            {"only the first byte of the prefix counts", "[&linetag allow=1 prefix=#!]\n#wait\n!wait\n",
                {Tag(2, "wait"), Text(3, "!wait")}},
            {"allow without prefix brings back bare commands and drops other prefixes",
                "[&linetag allow=1 prefix=#][&linetag allow=1]\n#x\nwait\n", {Text(2, "#x"), Tag(3, "wait")}},
            {"allow 0 turns line commands off but keeps labels", "[&linetag allow=0 prefix=#]\n#x\nwait\n*l\n",
                {Text(2, "#x"), Text(3, "wait"), Label(4, "l")}},
            {"a missing allow reads as 0", "[&linetag prefix=#]\nwait\n", {Text(2, "wait")}},
            {"a non-numeric allow reads as 0", "[&linetag allow=yes]\nwait\n", {Text(2, "wait")}},
            {"a zero with many digits reads as 0", "[&linetag allow=000]\nwait\n", {Text(2, "wait")}},
            {"a negative allow is non-zero", "[&linetag allow=-1]\nwait\n", {Tag(2, "wait")}},
        },
        MakeTagSettings(TagIni));
}

// "。" in UTF-8, and two other characters of text.
const std::string Maru = "\xE3\x80\x82";
const std::string A = "\xE3\x81\x82";
const std::string I = "\xE3\x81\x84";

// &scpsupport keeps a map from a line's last character to scripts inserted after that line. add
// and addsp both append to the char's entry, and a missing char gives the empty key, which serves
// lines whose last character has no entry. The map script is inserted before the &autoinsert
// lineend script. A command beginning with @ inserts just @. No parameters, or mode=init, empties
// the map, while a missing or unknown mode reports BadModeMessage and keeps the map. Only a text
// run reaching a newline ends a line, so text before [wait] or @ gets nothing. Tabs and comments
// are skipped when finding the last character, but an escaped character counts.
TEST(ScenarioPreprocessor, ScpSupportInsertsByLastCharacter)
{
    ExpectBlocks(
        {
            {"a line ending in the character gets its script",
                "[&scpsupport mode=add char=" + Maru + " command=@]\n" + A + Maru + "\n" + I + "\n",
                {Text(2, A + Maru), Tag(2, "@"), Text(3, I)}},
            {"other characters get the empty-key script",
                "[&scpsupport mode=add command=l]\n[&scpsupport mode=add char=" + Maru + " command=@]\n" + A + Maru +
                    "\n" + I + "\n",
                {Text(3, A + Maru), Tag(3, "@"), Text(4, I), Tag(4, "l")}},
            {"a command starting with @ inserts only @",
                "[&scpsupport mode=add char=" + Maru + " command=@wait]\n" + A + Maru + "\n",
                {Text(2, A + Maru), Tag(2, "@")}},
            {"scripts for one character run in the order they were added",
                "[&scpsupport mode=add command=l][&scpsupport mode=addsp command=@]\n" + A + "\n",
                {Text(2, A), Tag(2, "l"), Tag(2, "@")}},
            {"a command may carry parameters", "[&scpsupport mode=add command=\"wait time=10\"]\n" + A + "\n",
                {Text(2, A), Tag(2, "wait", {{"time", "10"}})}},
            {"the map script comes before the line-end script",
                "[&autoinsert target=lineend command=\"[r]\"][&scpsupport mode=add char=" + Maru + " command=@]\n" + A +
                    Maru + "\n",
                {Text(2, A + Maru), Tag(2, "@"), Tag(2, "r")}},
            {"no parameters clear the map", "[&scpsupport mode=add command=l]\n[&scpsupport]\n" + A + "\n",
                {Text(3, A)}},
            {"mode init clears the map", "[&scpsupport mode=add command=l]\n[&scpsupport mode=init]\n" + A + "\n",
                {Text(3, A)}},
            {"a missing mode is a message", "[&scpsupport char=x]", {Message(1, BadModeMessage)}},
            {"an unknown mode is a message and changes nothing",
                "[&scpsupport mode=add command=l]\n[&scpsupport mode=remove]\n" + A + "\n",
                {Message(2, BadModeMessage), Text(3, A), Tag(3, "l")}},
            {"only a newline inside a text run ends a line",
                "[&scpsupport mode=add command=l]\n" + A + "[wait]\n" + I + "@\n" + A + "[wait]" + I + "\n",
                {Text(2, A), Tag(2, "wait"), Text(3, I), Tag(3, "@"), Text(4, A), Tag(4, "wait"), Text(4, I),
                    Tag(4, "l")}},
            {"comments and tabs do not count as the last character",
                "[&scpsupport mode=add char=" + Maru + " command=@]\n" + A + Maru + "\t; note\n",
                {Text(2, A + Maru), Tag(2, "@")}},
            {"an escaped character counts as the last character",
                "[&scpsupport mode=add char=\";\" command=@]\n" + A + "\\;\n", {Text(2, A + ";"), Tag(2, "@")}},
        },
        nullptr);
}

// &autoinsert holds one script each for blankline, linehead and lineend. A blank line may hold a
// tab but not a comment. linehead goes only before the first run of a line, and lineend only after
// a text run that reaches the newline. A line of blanks gets both but no text, and tabs after the
// last newline are no line. A missing command turns a target off, and an unknown target is ignored
// silently. Inserted scripts trigger no further insertion, and their newlines leave line numbers
// alone. A directive inside an inserted script holds for the rest of the file, even one that
// replaces the script holding it.
TEST(ScenarioPreprocessor, AutoInsertAtBlankLinesLineHeadsAndLineEnds)
{
    ExpectBlocks(
        {
            {"blank lines, also with a tab, but not comment lines",
                "[&autoinsert target=blankline command=\"[cm]\"]\n" + A + "\n\n" + I + "\n\t\n// note\n" + A,
                {Text(2, A), Tag(3, "cm"), Text(4, I), Tag(5, "cm"), Text(7, A)}},
            {"line head only before the run that starts the line",
                "[&autoinsert target=linehead command=\"[lh]\"]\n" + A + "[wait]" + I + "\n",
                {Tag(2, "lh"), Text(2, A), Tag(2, "wait"), Text(2, I)}},
            {"line end only after a run that reaches the newline",
                "[&autoinsert target=lineend command=\"[le]\"]\n" + A + "[wait]" + I + "\n" + A + "[wait]\n" + I +
                    "@\n",
                {Text(2, A), Tag(2, "wait"), Text(2, I), Tag(2, "le"), Text(3, A), Tag(3, "wait"), Text(4, I),
                    Tag(4, "@")}},
            {"tabs at the end of the data are no line", "[&autoinsert target=linehead command=\"[lh]\"]\n" + A + "\n\t",
                {Tag(2, "lh"), Text(2, A)}},
            {"a line of blanks gets line head and line end but no text",
                "[&autoinsert target=linehead command=\"[lh]\"][&autoinsert target=lineend command=\"[le]\"]\n   \n",
                {Tag(2, "lh"), Tag(2, "le")}},
            {"an escaped newline does not end the line",
                "[&autoinsert target=lineend command=\"[le]\"]\n" + A + "\\\n" + I + "\n",
                {Text(3, A + "\n" + I), Tag(3, "le")}},
            {"a missing command switches the insertion off",
                "[&autoinsert target=lineend command=\"[le]\"]\n" + A + "\n[&autoinsert target=lineend]\n" + I + "\n",
                {Text(2, A), Tag(2, "le"), Text(4, I)}},
            {"an unknown target is ignored without a message",
                "[&autoinsert target=elsewhere command=\"[x]\"]\n" + A + "\n", {Text(2, A)}},
            // The directive's quoted command holds two newlines, so the text starts on line 4.
            {"inserted text does not trigger insertion, and inserted newlines do not move the line count",
                "[&autoinsert target=lineend command=\"[le]\"][&autoinsert target=linehead command=\"" + I +
                    "\n\n\"]\n" + A + "\n" + A + "\n",
                {Text(4, I), Text(4, A), Tag(4, "le"), Text(5, I), Text(5, A), Tag(5, "le")}},
            {"a directive in an inserted script holds for the rest of the file",
                "[&autoinsert target=blankline command=\"[&scpsupport mode=add command=l]\"]\n" + A + "\n\n" + I + "\n",
                {Text(2, A), Text(4, I), Tag(4, "l")}},
            {"an inserted script may replace itself",
                "[&autoinsert target=lineend command=\"[&autoinsert target=lineend command=\\\"[b]\\\"][a]\"]\n" + A +
                    "\n" + I + "\n",
                {Text(2, A), Tag(2, "a"), Text(3, I), Tag(3, "b")}},
            {"an escaped blank survives after a line-head insertion",
                "[&autoinsert target=linehead command=\"[lh]\"]\n  \\ x\n", {Tag(2, "lh"), Text(2, " x")}},
        },
        nullptr);
}

// An unknown directive, whether written in brackets or as a line tag, becomes a message naming it
// on its own line and is otherwise ignored.
TEST(ScenarioPreprocessor, UnknownDirectiveIsReported)
{
    EXPECT_EQ(ParseScenario("\n[&foo a=1]\n&bar\n", Charset::Utf8),
        (std::vector<CScriptBlock> {
            Message(2, "未知のプリプロセッサ &foo が見つかりました。無視されます。"),
            Message(3, "未知のプリプロセッサ &bar が見つかりました。無視されます。"),
        }));
    // A Shift_JIS scenario gets its messages in Shift_JIS, like its text.
    EXPECT_EQ(ParseScenario("[&foo]\n", Charset::ShiftJis),
        (std::vector<CScriptBlock> {Message(1,
            "\x96\xA2\x92m\x82\xCC\x83v\x83\x8A\x83v\x83\x8D\x83Z\x83"
            "b\x83T &foo \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81"
            "B\x96\xB3\x8E\x8B\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81"
            "B")}));
}

}  // namespace
}  // namespace navarel::test
