/*
 * Checks that a parsed scenario keeps every block whole and reachable by index, whatever amount of
 * text its storage has to hold. Parse runs a parser with no settings over UTF-8 source and takes
 * its blocks. The cases compare both the full block list and the per-index accessors, and they
 * also probe parameter lookup, clearing, parser reuse and index bounds.
 */
#include "SCRIPT/CParsedScenario.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

CParsedScenario Parse(std::string_view source)
{
    // The parser is built with an empty settings pointer, so these sources rely only on built-in
    // syntax.
    CNavarelParser parser {std::shared_ptr<const CIni>()};
    parser.Init(source, Charset::Utf8);
    parser.Parse();
    // TakeBlocks moves the result out of the parser, which can then be initialised again.
    return parser.TakeBlocks();
}

std::string Repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Sources whose blocks hold more than the storage reserved from the source
// length, or nothing at all. Every block must read back whole wherever the
// storage grew.
struct StorageCase {
    const char* what;
    std::string source;
    std::vector<CScriptBlock> expected;
};

std::vector<StorageCase> StorageCases()
{
    std::vector<StorageCase> cases;
    cases.push_back({"an empty file", "", {}});
    cases.push_back({"only comments and blank lines", "; one\n// two\n\n/* three\nfour */\n\t\r\n", {}});
    // The source gives exp before a, but the expected tag lists a first because parameters are
    // kept in key order.
    cases.push_back({"a 300 KB quoted parameter", "[eval exp=\"" + std::string(300000, 'x') + "\" a=1]",
        {Tag(1, "eval", {{"a", "1"}, {"exp", std::string(300000, 'x')}})}});
    cases.push_back({"a 1 MiB text run", "1" + std::string(1 << 20, 'y'), {Text(1, "1" + std::string(1 << 20, 'y'))}});

    // One byte a block: far more blocks than the reserve expects.
    StorageCase tiny {"a block per source byte", std::string(5000, '@'), {}};
    // Each @ in the source is a tag of its own, so 5000 bytes give 5000 blocks named @.
    for (int i = 0; i < 5000; ++i)
        tiny.expected.push_back(Tag(1, "@"));
    cases.push_back(std::move(tiny));

    // A script inserted at every line end makes blocks hold many times the
    // source's bytes, so the text storage grows while blocks point into it.
    const std::string mark(64, 'm');
    StorageCase inserted {"inserted scripts outgrow the source",
        "[&autoinsert target=lineend command=\"[mark value=" + mark + "]\"]\n" + Repeat("1\n", 3000), {}};
    for (int line = 2; line <= 3001; ++line) {
        inserted.expected.push_back(Text(line, "1"));
        inserted.expected.push_back(Tag(line, "mark", {{"value", mark}}));
    }
    cases.push_back(std::move(inserted));
    return cases;
}

TEST(ParsedScenario, BlocksReadBackWholeWhateverTheStorageHolds)
{
    for (const StorageCase& testCase : StorageCases()) {
        SCOPED_TRACE(testCase.what);
        const CParsedScenario scenario = Parse(testCase.source);
        // Comparing the whole list, then each index through its accessors, checks both read paths
        // into the storage.
        EXPECT_EQ(scenario.ToBlocks(), testCase.expected);
        ASSERT_EQ(scenario.size(), testCase.expected.size());
        for (std::size_t index = 0; index < scenario.size(); ++index) {
            const CScriptBlock& expected = testCase.expected[index];
            ASSERT_EQ(scenario.GetName(index), expected.GetName()) << index;
            ASSERT_EQ(scenario.GetType(index), expected.GetType()) << index;
            ASSERT_EQ(scenario.GetLine(index), expected.GetLine()) << index;
        }
    }
}

TEST(ParsedScenario, FindParamSearchesOnlyItsOwnBlock)
{
    const CParsedScenario scenario = Parse("[a k=0]\n[image b=2 d=4 f=6 h=]\n[z x=9]\n");
    ASSERT_EQ(scenario.size(), 3u);
    const struct {
        std::string_view key;
        std::optional<std::string_view> value;
    } cases[] = {
        {"b", "2"},
        {"d", "4"},
        {"f", "6"},
        {"h", ""},
        {"a", std::nullopt},
        {"c", std::nullopt},
        {"i", std::nullopt},
        {"k", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(scenario.FindParam(1, testCase.key), testCase.value) << testCase.key;
    EXPECT_EQ(scenario.FindParam(0, "k"), "0");
    EXPECT_EQ(scenario.FindParam(2, "x"), "9");
}

TEST(ParsedScenario, ClearParamEmptiesOneValue)
{
    CParsedScenario scenario = Parse("[run script=\"x=1\" z=2]\n[run script=keep]\n");
    // Clearing keeps the key with an empty value. A missing key and the second block are left
    // alone.
    scenario.ClearParam(0, "script");
    scenario.ClearParam(0, "missing");
    EXPECT_EQ(scenario.ToBlocks(),
        (std::vector {Tag(1, "run", {{"script", ""}, {"z", "2"}}), Tag(2, "run", {{"script", "keep"}})}));
}

TEST(ParsedScenario, AParserStartsAfreshOnEveryInit)
{
    CNavarelParser parser {std::shared_ptr<const CIni>()};
    parser.Init("[first a=1]\n", Charset::Utf8);
    parser.Parse();
    const CParsedScenario first = parser.TakeBlocks();
    parser.Init("*second\n", Charset::Utf8);
    parser.Parse();
    // The second Init drops the blocks of the first parse, while the scenario already taken out of
    // the parser keeps its own.
    EXPECT_EQ(parser.GetBlocks().ToBlocks(), (std::vector {Label(1, "second")}));
    EXPECT_EQ(first.ToBlocks(), (std::vector {Tag(1, "first", {{"a", "1"}})}));
}

TEST(ParsedScenario, IndexOutOfRangeThrowsInsteadOfReadingPastTheEnd)
{
    const CParsedScenario scenario = Parse("[wait]\n");
    // A single block has only index 0, so index 1 throws std::out_of_range from both accessors.
    EXPECT_THROW((void)scenario.GetName(1), std::out_of_range);
    EXPECT_THROW((void)scenario.GetBlock(1), std::out_of_range);
}

}  // namespace
}  // namespace navarel::test
