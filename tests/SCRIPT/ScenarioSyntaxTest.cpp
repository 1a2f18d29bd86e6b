/*
 * Tests the base scenario syntax: bracket tags and their parameters, text with comments and
 * escapes, labels, line commands and embedded Lua. Each row carries its own Bare switch and is
 * parsed without tag settings. Off is used wherever text begins with an ASCII letter that would
 * otherwise start a line command.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

// bare chooses whether a line starting with an ASCII letter is read as a line command (On) or as
// text (Off).
struct SyntaxCase {
    const char* what;
    std::string source;
    Bare bare;
    std::vector<CScriptBlock> expected;
};

// No tag settings are passed, so any line command with items yields NoTagSettingsMessage.
void ExpectBlocks(const std::vector<SyntaxCase>& cases)
{
    for (const SyntaxCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(ParseScenario(testCase.source, Charset::Utf8, nullptr, testCase.bare), testCase.expected);
    }
}

const std::string NoTagSettingsMessage =
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されます。";

// Blanks around names and equals signs are dropped, a key without a value gets an empty value, a
// value without a key is dropped, and a repeated key keeps the last value; case is kept. A tag
// over several lines takes the line of its closing bracket, 5 in the second row. Quoted values
// keep newlines, tabs, semicolons and ], with backslash-quote for a quote. An unquoted value stops
// at //, which comments out the rest of that line. Empty or blank brackets make no block, and an
// unterminated tag or quoted value is dropped with everything after it.
TEST(ScenarioSyntax, TagsAndParameters)
{
    ExpectBlocks({
        {"plain, quoted and bare parameters", R"([image a=1 b="x y" c])", Bare::On,
            {Tag(1, "image", {{"a", "1"}, {"b", "x y"}, {"c", ""}})}},
        {"a tag over several lines takes the line of its bracket", "[image\n  a=1\n\n  b=2\n]", Bare::On,
            {Tag(5, "image", {{"a", "1"}, {"b", "2"}})}},
        {"empty brackets", "[]", Bare::On, {}},
        {"brackets holding a blank", "[ ]", Bare::On, {}},
        {"brackets holding a tab", "[\t]", Bare::On, {}},
        {"blanks around the name", "[ wait ]", Bare::On, {Tag(1, "wait")}},
        {"blanks around equals signs", "[image a = 1 b= 2 c =3]", Bare::On,
            {Tag(1, "image", {{"a", "1"}, {"b", "2"}, {"c", "3"}})}},
        {"a value without a name is dropped", "[image =x b=1]", Bare::On, {Tag(1, "image", {{"b", "1"}})}},
        {"a later key replaces an earlier one", "[image a=1 a=2]", Bare::On, {Tag(1, "image", {{"a", "2"}})}},
        {"keys and values keep their case", "[Image A=X a=y]", Bare::On, {Tag(1, "Image", {{"A", "X"}, {"a", "y"}})}},
        {"a quoted value keeps newlines, tabs, semicolons and brackets", "[image a=\"x\n\ty;]\" b=2]", Bare::On,
            {Tag(2, "image", {{"a", "x\n\ty;]"}, {"b", "2"}})}},
        {"a backslash stands for the quote in a quoted value", R"([image a="say \"hi\""])", Bare::On,
            {Tag(1, "image", {{"a", "say \"hi\""}})}},
        {"an empty quoted value", R"([image a="" b=1])", Bare::On, {Tag(1, "image", {{"a", ""}, {"b", "1"}})}},
        {"an unquoted value ends at // and the tag goes on with the next line", "[image file=a//b]\nc=2]", Bare::On,
            {Tag(2, "image", {{"file", "a"}, {"c", "2"}})}},
        {"a quoted value keeps //", R"([image file="a//b"])", Bare::On, {Tag(1, "image", {{"file", "a//b"}})}},
        {"a semicolon comment inside a tag", "[image a=1 ; note ]\n b=2]", Bare::On,
            {Tag(2, "image", {{"a", "1"}, {"b", "2"}})}},
        {"a block comment inside a tag", "[image /* x=1 */ a=1]", Bare::On, {Tag(1, "image", {{"a", "1"}})}},
        {"a block comment over lines inside a tag", "[image a=1 /*\n\n*/ b=2]", Bare::On,
            {Tag(3, "image", {{"a", "1"}, {"b", "2"}})}},
        {"a comment after the name", "[wait ; why\n time=10]", Bare::On, {Tag(2, "wait", {{"time", "10"}})}},
        {"an escaped bracket in a value", R"([image a=x\]y])", Bare::On, {Tag(1, "image", {{"a", "x]y"}})}},
        {"an escaped newline in a value counts its line", "[image a=x\\\ny b=1]", Bare::On,
            {Tag(2, "image", {{"a", "x\ny"}, {"b", "1"}})}},
        {"an unterminated tag is dropped", "[image a=1 b=2", Bare::On, {}},
        {"an unterminated tag after text", "A[wait time=1\n", Bare::Off, {Text(1, "A")}},
        {"an unterminated quoted value runs to the end", "[image a=\"xyz]\nB\n[wait]", Bare::On, {}},
        {"a tag inside a line", "text[wait time=10]more", Bare::Off,
            {Text(1, "text"), Tag(1, "wait", {{"time", "10"}}), Text(1, "more")}},
        {"a line tag without items", "wait\n", Bare::On, {Tag(1, "wait")}},
    });
}

// A semicolon starts a comment, a lone slash is text, tabs in text are dropped, @ splits a line
// into text and an @ tag, and a backslash makes the next character text. Leading blanks are
// dropped and trailing ones kept, an escaped blank at the head survives, and a full-width space is
// no blank. An escaped newline or a multi-line block comment joins text into one block on the line
// where it ends. A NUL byte ends the data, and a backslash with nothing after it is dropped.
TEST(ScenarioSyntax, TextLinesCommentsAndEscapes)
{
    ExpectBlocks({
        {"a semicolon starts a comment", "A;B", Bare::Off, {Text(1, "A")}},
        {"an escaped semicolon is text", "A\\;B", Bare::Off, {Text(1, "A;B")}},
        {"a lone slash is text", "a/b", Bare::Off, {Text(1, "a/b")}},
        {"a tab inside text is dropped", "A\tB", Bare::Off, {Text(1, "AB")}},
        {"@ splits a text line", "abc@def", Bare::Off, {Text(1, "abc"), Tag(1, "@"), Text(1, "def")}},
        {"@ at the line head", "@\n@", Bare::On, {Tag(1, "@"), Tag(2, "@")}},
        {"escaped @ and bracket are text", "\\@ \\[x]", Bare::Off, {Text(1, "@ [x]")}},
        {"a line of blanks makes no block", "   \n", Bare::Off, {}},
        {"leading blanks are dropped, trailing ones kept", "  x  \n", Bare::Off, {Text(1, "x  ")}},
        {"an escaped blank at the line head survives as one blank", "  \\ x", Bare::Off, {Text(1, " x")}},
        {"blanks after an escaped blank stay", "\\  x", Bare::Off, {Text(1, "  x")}},
        {"a full-width space is not a blank", "\xE3\x80\x80x", Bare::Off, {Text(1, "\xE3\x80\x80x")}},
        {"an escaped newline joins lines", "abc\\\ndef\nghi", Bare::Off, {Text(2, "abc\ndef"), Text(3, "ghi")}},
        {"a block comment over lines joins the text around it", "A/*\n\n*/B\n[wait]", Bare::Off,
            {Text(3, "AB"), Tag(4, "wait")}},
        {"an unterminated block comment runs to the end", "A/* no end\n[wait]", Bare::Off, {Text(2, "A")}},
        {"a comment-only line makes no block", "// note\n; note\n/* note */\n", Bare::On, {}},
        {"text lines count from 1", "A\nB\n\nC", Bare::Off, {Text(1, "A"), Text(2, "B"), Text(4, "C")}},
        {"a NUL byte ends the data", std::string("A\0[wait]", 8), Bare::Off, {Text(1, "A")}},
        {"a trailing escape at the end of data", "A\\", Bare::Off, {Text(1, "A")}},
    });
}

// A * at the line head, after tabs only, starts a label, and a trailing comment is not part of its
// name. A blank before the *, an escape, or a * inside a line makes text. With Bare::On, any
// letter-initial line is a line command, even "Hello", and with items it needs tag settings. Text
// after @ stays text, and CRLF lines count one line each.
TEST(ScenarioSyntax, LabelsAndLineCommands)
{
    ExpectBlocks({
        {"a label", "*start\n", Bare::On, {Label(1, "start")}},
        {"a label with a comment", "*start ; the beginning\n", Bare::On, {Label(1, "start")}},
        {"labels take the line they are written on", "*a\n*b\n\n*c", Bare::On,
            {Label(1, "a"), Label(2, "b"), Label(4, "c")}},
        {"CRLF lines number like LF lines", "*a\r\nB\r\n[c]\r\n*d\r\n", Bare::Off,
            {Label(1, "a"), Text(2, "B"), Tag(3, "c"), Label(4, "d")}},
        {"blanks before * make text", "  *name", Bare::On, {Text(1, "*name")}},
        {"tabs before * still make a label", "\t*name", Bare::On, {Label(1, "name")}},
        {"an escaped * is text", "\\*name", Bare::On, {Text(1, "*name")}},
        {"* inside a line is text", "mid*name", Bare::Off, {Text(1, "mid*name")}},
        {"a line starting with a letter is a line command", "wait\nHello", Bare::On, {Tag(1, "wait"), Tag(2, "Hello")}},
        {"a line command with items needs tag settings", "Hello world\n", Bare::On, {Message(1, NoTagSettingsMessage)}},
        {"the same line with bare commands off is text", "Hello world\n", Bare::Off, {Text(1, "Hello world")}},
        {"a line command after @ is text", "@wait", Bare::On, {Tag(1, "@"), Text(1, "wait")}},
    });
}

// The bytes between [lua ...] and [/lua] are kept raw as the script parameter, so tags, comments
// and escapes in them are not parsed. The block takes the line of [/lua]. Without a closing tag
// the rest of the data is consumed, no script key is added, and the tag lands on the last line, 2.
// Parameters of the opening tag are kept beside script.
TEST(ScenarioSyntax, EmbeddedLua)
{
    ExpectBlocks({
        {"one line", "[lua]x = 1[/lua]", Bare::On, {Tag(1, "lua", {{"script", "x = 1"}})}},
        {"the script is taken byte for byte and the block takes the closing line",
            "[lua]\nif a then -- [wait]\n  b(\"\\n\")\nend\n[/lua]\n[wait]", Bare::On,
            {Tag(5, "lua", {{"script", "\nif a then -- [wait]\n  b(\"\\n\")\nend\n"}}), Tag(6, "wait")}},
        {"other parameters stay", "[lua file=a]x[/lua]", Bare::On, {Tag(1, "lua", {{"file", "a"}, {"script", "x"}})}},
        {"without a closing tag the rest is consumed and no script is set", "[lua]x = 1\n[wait]", Bare::On,
            {Tag(2, "lua")}},
        {"an empty script", "[lua][/lua]@", Bare::On, {Tag(1, "lua", {{"script", ""}}), Tag(1, "@")}},
    });
}

}  // namespace
}  // namespace navarel::test
