#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace navarel {
namespace {

struct EvalResult {
    int status = -1;
    std::string out;
    std::string error;
};

std::string ShellQuoted(const std::string& argument)
{
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

class ScriptEvalTool : public ::testing::Test {
protected:
    // Runs navarel-script with the arguments, keeping standard output and
    // standard error apart.
    EvalResult Run(const std::vector<std::string>& arguments) const
    {
        std::string command = NAVAREL_SCRIPT_TOOL;
        for (const auto& argument : arguments)
            command += " " + ShellQuoted(argument);
        const auto errorPath = m_folder.GetPath() / "stderr.txt";
        command += " 2>" + ShellQuoted(errorPath.string());
        EvalResult result;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
            result.out.append(buffer, count);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.error = test::TemporaryGameFolder::ReadFile(errorPath);
        return result;
    }

    test::TemporaryGameFolder m_folder;
};

TEST_F(ScriptEvalTool, PrintsTheResultOfTheExpressionOverTheGivenStrings)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    const Case cases[] = {
        {{"1 + 2 * 3"}, "7\n"},
        {{"f.x=5", "f.x + 1"}, "6\n"},
        {{"f.x=05", "f.x == 5"}, "0\n"},  // values are strings, so == compares text
        {{"name=alice", "'hello ' + name"}, "hello alice\n"},
        {{"f.a3=third", "f.i=3", "f.a(f.i)"}, "third\n"},
        {{"x=a=b", "x"}, "a=b\n"},
        {{"f.undefined"}, "0\n"},
        {{"'it\\'s'"}, "it's\n"},
        {{"''"}, "\n"},
        {{"-2147483648 / -1"}, "-2147483648\n"},
        {{"--charset=utf8", "'\xE3\x81\x82' + 'x'"}, "\xE3\x81\x82x\n"},
        {{"--charset=sjis", "'\x95\x5C' + 1"}, "\x95\x5C" "1\n"},
    };
    for (const auto& [arguments, out] : cases) {
        std::vector<std::string> command = {"eval"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const EvalResult result = Run(command);
        EXPECT_EQ(result.status, 0) << arguments.back();
        EXPECT_EQ(result.out, out) << arguments.back();
        EXPECT_EQ(result.error, "") << arguments.back();
    }
}

TEST_F(ScriptEvalTool, FailedEvaluationExitsWithOneAndPrintsNothing)
{
    const std::vector<std::string> failing[] = {
        {"1 / 0"}, {"1 2"}, {""}, {"'open"}, {"f.x=1", "f.x +"},
        {"'\xE3\x81\x82'"},  // UTF-8 bytes read as Shift_JIS swallow the closing quote
    };
    for (const auto& arguments : failing) {
        std::vector<std::string> command = {"eval"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const EvalResult result = Run(command);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(result.out, "") << arguments.back();
        EXPECT_EQ(result.error, "") << arguments.back();
    }
}

TEST_F(ScriptEvalTool, MalformedCommandLinesExitWithTwoAndUsage)
{
    const std::vector<std::string> malformed[] = {
        {"eval"}, {"eval", "novalue", "1"}, {"eval", "--charset=latin1", "1"}, {"frobnicate"}, {},
    };
    for (const auto& arguments : malformed) {
        const EvalResult result = Run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.error.find("usage:"), std::string::npos) << result.error;
    }
}

}  // namespace
}  // namespace navarel
