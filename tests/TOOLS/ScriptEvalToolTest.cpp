/*
 * Runs navarel-script as a child process and checks its eval subcommand together with its
 * command-line handling. Exit status 0 comes with the result on standard output. Status 1 comes
 * with one reason line on standard error, and status 2 comes with usage text. In each case the
 * arguments before the last set variables as name=value, and the last argument is the expression.
 */
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CommandResult;
using test::ShellQuoted;

class ScriptEvalTool : public ::testing::Test {
protected:
    // Runs navarel-script with the arguments, keeping standard output and
    // standard error apart.
    CommandResult Run(const std::vector<std::string>& arguments) const
    {
        // Unlike the blocks fixture, no subcommand is appended here, so the malformed cases can
        // leave out "eval" or replace it.
        std::string command = std::string(NAVAREL_SCRIPT_TOOL);
        for (const auto& argument : arguments)
            command += " " + ShellQuoted(argument);
        return test::RunCommand(command);
    }

    test::TemporaryGameFolder m_folder;
};

TEST_F(ScriptEvalTool, PrintsTheResultOfTheExpressionOverTheGivenStrings)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // Each case lists the arguments after "eval" and the exact standard output. "x=a=b" splits at
    // the first "=", so x holds "a=b". "'it\'s'" shows a backslash escaping a quote. "-2147483648
    // / -1" wraps to itself rather than failing. In the last case the Shift_JIS trail byte 0x5C
    // does not escape the closing quote, and a non-numeric string plus 1 concatenates.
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
        {{"--charset=sjis", "'\x95\x5C' + 1"},
            "\x95\x5C"
            "1\n"},
    };
    // arguments.back() is the expression, used to label any failing expectation.
    for (const auto& [arguments, out] : cases) {
        std::vector<std::string> command = {"eval"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CommandResult result = Run(command);
        EXPECT_EQ(result.status, 0) << arguments.back();
        EXPECT_EQ(result.output, out) << arguments.back();
        EXPECT_EQ(result.errors, "") << arguments.back();
    }
}

TEST_F(ScriptEvalTool, FailedEvaluationExitsWithOneAndSaysWhy)
{
    const struct {
        std::vector<std::string> arguments;
        const char* why;
    } failing[] = {
        {{"1 / 0"}, "division by zero"},
        {{"(1 % 0) + 1"}, "division by zero"},
        {{"1 2"}, "two operands in a row (no operator before a number)"},
        {{""}, "an empty expression"},
        {{"'open"}, "an empty expression"},
        {{"f.x=1", "f.x +"}, "an operator without an operand on each side"},
        {{"* 2"}, "an operator other than a sign (+ or -) before a number"},
        {{"f.a'b"}, "a quote inside a variable name"},
        // UTF-8 bytes read as Shift_JIS swallow the closing quote.
        {{"'\xE3\x81\x82'"}, "an empty expression"},
    };
    for (const auto& [arguments, why] : failing) {
        std::vector<std::string> command = {"eval"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CommandResult result = Run(command);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(result.output, "") << arguments.back();
        // The whole standard error must be exactly the prefix, the reason and one newline.
        EXPECT_EQ(result.errors, std::string("navarel-script eval: the expression failed: ") + why + "\n")
            << arguments.back();
    }
}

TEST_F(ScriptEvalTool, MalformedCommandLinesExitWithTwoAndUsage)
{
    // In order: no expression; an argument before the expression without "="; an unknown charset;
    // an unknown subcommand; no arguments at all.
    const std::vector<std::string> malformed[] = {
        {"eval"},
        {"eval", "novalue", "1"},
        {"eval", "--charset=latin1", "1"},
        {"frobnicate"},
        {},
    };
    for (const auto& arguments : malformed) {
        const CommandResult result = Run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.errors.find("usage:"), std::string::npos) << result.errors;
    }
}

}  // namespace
}  // namespace navarel
