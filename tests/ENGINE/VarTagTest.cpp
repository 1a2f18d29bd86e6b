/*
 * Runs [var] with plain data and with the length, screen size, get_layer_info and convert_encoding
 * system functions, then checks the variables they set and the one logged problem.
 */
#include "LayerTestSupport.h"

#include "VARIABLE/CNavarelVariables.h"

namespace navarel::test {
namespace {

using VarTag = LayerEngineTest;

TEST_F(VarTag, ResultsReachTheVariablesAndProblemsTheLogWithFileAndLine)
{
    Write("main.iet",
        "[var name=f.text data=abc]\n"
        "[var name=f.length system=length source=$f.text]\n"
        "[var name=f.width system=screen_width]\n"
        "[var name=f.height system=screen_height]\n"
        "[lyc id=pointer file=arrow]\n"
        "[lyprop id=pointer left=7 top=-3 alpha=128]\n"
        "[flip]\n"
        "[var name=f.one system=get_layer_info id=pointer]\n"
        "[var name=f.all system=get_layer_info]\n"
        "[var name=f.none system=get_layer_info id=missing]\n"
        "\n"
        "[var name=f.code system=convert_encoding source=x from=sjis]\n"
        "[exit]\n");
    Start();
    EXPECT_EQ(RunToEnd(),
        "main.iet(12): [var system=\"convert_encoding\"] "
        "変換元文字コード(from)または変換先文字コード(to)の指定がありません。\n");

    const CNavarelVariables& variables = Engine().GetVariables();
    const std::pair<const char*, const char*> expected[] = {
        {"f.text", "abc"},
        {"f.length", "3"},
        {"f.width", "160"},
        {"f.height", "120"},
        {"f.one.left", "7"},
        {"f.one.top", "-3"},
        {"f.one.width", "40"},
        {"f.one.height", "30"},
        {"f.one.alpha", "128"},
        {"f.one.xscale", "100"},
        {"f.one.visible", "1"},
        {"f.all.size", "1"},
        {"f.all.0.id", "pointer"},
    };
    for (const auto& [name, value] : expected) {
        const CVariant* variable = variables.Find(name);
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->GetString(), value) << name;
    }
    // An unknown layer id and a failed conversion set no variable at all.
    EXPECT_EQ(variables.Find("f.none.left"), nullptr);
    EXPECT_EQ(variables.Find("f.code"), nullptr);
}

}  // namespace
}  // namespace navarel::test
