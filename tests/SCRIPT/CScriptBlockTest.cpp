/*
 * Checks the forms a script block can take: its default value, the report line used in messages,
 * the comma-separated form, and its serialised fields with a round trip. The comma-form cases show
 * that escaping steps through text by the given charset, so a byte inside a multi-byte character
 * is never mistaken for a comma or a backslash.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

TEST(ScriptBlock, DefaultIsAnEmptyTagOnLineZero)
{
    const CScriptBlock block;
    EXPECT_EQ(block.GetType(), Type::Tag);
    EXPECT_EQ(block.GetLine(), 0);
    EXPECT_EQ(block.GetName(), "");
    EXPECT_TRUE(block.GetParams().empty());
}

TEST(ScriptBlock, ReportFormListsParametersInKeyOrder)
{
    const CScriptBlock block = Tag(12, "image", {{"file", "bg 01"}, {"alpha", "128"}});
    // The report form is file(line):, then the block in brackets with parameters sorted by key and
    // values quoted, then the message after a space. An empty message leaves the trailing space.
    EXPECT_EQ(block.ToReport("main.iet", "画像が見つかりません"),
        "main.iet(12): [image alpha=\"128\" file=\"bg 01\"] 画像が見つかりません");
    EXPECT_EQ(Text(3, "abc").ToReport("a.iet", ""), "a.iet(3): [abc] ");
}

TEST(ScriptBlock, CommaForm)
{
    // Each kind opens with its own marker: two backslashes for text, * for a label, a backtick for
    // a message, and the tag's own name for a tag. Commas inside values are escaped with a
    // backslash.
    const struct {
        const char* what;
        CScriptBlock block;
        Charset charset;
        std::string expected;
    } cases[] = {
        {"text", Text(1, "a,b"), Charset::ShiftJis, "\\\\,a\\,b"},
        {"label", Label(1, "start"), Charset::ShiftJis, "*,start"},
        {"message", Message(1, "m,x"), Charset::ShiftJis, "`,m\\,x"},
        {"tag with parameters in key order", Tag(1, "image", {{"file", "a,b"}, {"alpha", ""}}), Charset::ShiftJis,
            "image,alpha,,file,a\\,b"},
        {"keys are not escaped", Tag(1, "image", {{"k,ey", "v"}}), Charset::ShiftJis, "image,k,ey,v"},
        {"Shift_JIS text with trail bytes 0x5C", Text(1, "\x95\x5C\x8E\xA6,\x83\x5C"), Charset::ShiftJis,
            "\\\\,\x95\x5C\x8E\xA6\\,\x83\x5C"},
        {"a byte after a Shift_JIS lead byte is its trail byte", Text(1, "\x81,"), Charset::ShiftJis, "\\\\,\x81,"},
        // Stepped as Shift_JIS, the comma would pair with the last byte of あ.
        {"UTF-8 steps by UTF-8 characters", Text(1, "\xE3\x81\x82,"), Charset::Utf8, "\\\\,\xE3\x81\x82\\,"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(testCase.block.ToCommaForm(testCase.charset), testCase.expected);
    }
}

TEST(ScriptBlock, SerialisedFieldsAndRoundTrip)
{
    const CScriptBlock block = Tag(42, "\x95\x5C\x8E\xA6", {{"b", "2"}, {"a", "x\ny"}});
    CSerializer writer;
    block.Serialize(writer);
    const std::vector<std::uint8_t> bytes = writer.GetBytes();

    CSerializer fields;
    ASSERT_FALSE(fields.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    std::int32_t type = -1;
    std::int32_t line = -1;
    std::string name;
    CScriptBlock::CParams params;
    // Read returns false on success. Keys 1 to 4 hold type, line, name and parameters, and a tag's
    // type code is 2.
    EXPECT_FALSE(fields.Read(1, type));
    EXPECT_FALSE(fields.Read(2, line));
    EXPECT_FALSE(fields.Read(3, name));
    EXPECT_FALSE(fields.Read(4, params));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(line, 42);
    EXPECT_EQ(name, block.GetName());
    EXPECT_EQ(params, block.GetParams());

    for (const CScriptBlock& original : {block, Text(1, "abc"), Label(7, "start"), Message(3, "m")}) {
        CSerializer out;
        original.Serialize(out);
        const std::vector<std::uint8_t> data = out.GetBytes();
        CSerializer in;
        ASSERT_FALSE(in.Attach(data.data(), static_cast<std::uint32_t>(data.size())));
        CScriptBlock copy;
        copy.Deserialize(in);
        // Each of the four block kinds comes back unchanged from Serialize followed by
        // Deserialize.
        EXPECT_EQ(copy, original);
    }
}

TEST(ScriptBlock, UnknownTypeCodeInSaveDataIsIgnored)
{
    CSerializer out;
    out.Write(1, std::int32_t {9});
    out.Write(3, std::string("wait"));
    const std::vector<std::uint8_t> data = out.GetBytes();
    CSerializer in;
    ASSERT_FALSE(in.Attach(data.data(), static_cast<std::uint32_t>(data.size())));
    CScriptBlock block = Text(5, "old");
    block.Deserialize(in);
    EXPECT_EQ(block, Text(5, "wait"));
}

}  // namespace
}  // namespace navarel::test
