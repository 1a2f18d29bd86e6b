/*
 * Runs navarel-script lint over a temporary game folder and compares the full report. The report
 * holds one "file(line): message" line per finding. The exit status is 1 when anything is reported
 * or a named file cannot be read, and 0 when the game passes. Lint always passes --game with the
 * folder, so tests add only file names or --strict. Without names every script is checked. Named
 * files are checked alone, but their references into other files are still resolved.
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

class ScriptLintTool : public ::testing::Test {
protected:
    CommandResult Lint(const std::vector<std::string>& arguments) const
    {
        // The folder path is quoted because a temporary path may hold blanks or shell characters.
        std::string command = std::string(NAVAREL_SCRIPT_TOOL) + " lint --game=" + ShellQuoted(m_folder.GetPath());
        for (const auto& argument : arguments)
            command += " " + ShellQuoted(argument);
        return test::RunCommand(command);
    }

    test::TemporaryGameFolder m_folder;
};

TEST_F(ScriptLintTool, ReportsOneMistakeOfEachKindWithFileAndLine)
{
    m_folder.WriteFile("system.ini", "[WINDOWS]\r\nCHARSET=UTF-8\r\n");
    // The content is not an image at all: only the file's existence matters, and file=image/bg
    // finds it without the .png extension.
    m_folder.WriteFile("image/bg.png", "not decoded, only found");
    // Defines the label greet; [greet] in main.iet then draws no finding, so the lint takes it as
    // a macro.
    m_folder.WriteFile("macro.iet", "*greet\n[return]\n");
    m_folder.WriteFile("sub.iet", "*here\n[return]\n");
    m_folder.WriteFile("main.iet",
        "*start\n"
        "[lyc id=0 file=image/bg]\n"
        "[lyc id=1 file=image/missing]\n"
        "[flp]\n"
        "[greet]\n"
        "[call file=sub label=here]\n"
        "[call file=sub label=nowhere]\n"
        "[jump file=gone.iet]\n"
        "[jump label=$f.target]\n"
        "[if exp=\"1\"]\n"
        "[/loop]\n"
        "[/if]\n"
        "[var name=f.a data=$1+]\n"
        "[var name=f.b data=$f.a/f.zero]\n"
        "*start\n"
        "[loop]\n"
        "[exit]\n");
    const CommandResult result = Lint({});
    EXPECT_EQ(result.status, 1) << result.errors;
    // Findings come in source line order, and each message names its file and line. [/loop] is
    // blamed on the [if] still open at that point.
    EXPECT_EQ(result.output,
        "main.iet(3): [lyc file=\"image/missing\"] names a file the engine does not find (loose or in an archive, "
        "with any extension it reads)\n"
        "main.iet(4): unknown tag [flp]: neither an engine tag nor a macro; did you mean [flip]?\n"
        "main.iet(7): [call] names the label \"nowhere\", which sub.iet does not define\n"
        "main.iet(8): [jump] names the file \"gone.iet\", which does not exist\n"
        "main.iet(11): [/loop] closes no [loop] (the open [if] of line 10 is not closed first)\n"
        "main.iet(13): [var data=\"$1+\"] does not parse: an operator without an operand on each side\n"
        "main.iet(15): label \"start\" is defined twice (first on line 1)\n"
        "main.iet(16): [loop] is not closed by [/loop] in this file\n");
}

TEST_F(ScriptLintTool, ACleanGamePassesAndNamedFilesAreCheckedAlone)
{
    // main.iet is clean on its own: other.iet exists and defines *a. The unknown tag in other.iet
    // shows up only when every file is checked.
    m_folder.WriteFile("main.iet", "[jump file=other.iet label=a]\n");
    m_folder.WriteFile("other.iet", "*a\n[nosuchtag]\n");
    const CommandResult named = Lint({"main.iet"});
    EXPECT_EQ(named.status, 0) << named.output << named.errors;
    EXPECT_EQ(named.output, "");

    const CommandResult all = Lint({});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.output, "other.iet(2): unknown tag [nosuchtag]: neither an engine tag nor a macro\n");

    const CommandResult missing = Lint({"absent.iet"});
    EXPECT_EQ(missing.status, 1);
    // An unreadable named file is reported on standard error, not in the findings on standard
    // output.
    EXPECT_NE(missing.errors.find("cannot read absent.iet"), std::string::npos) << missing.errors;
}

TEST_F(ScriptLintTool, StrictAlsoReportsParametersTheTagDoesNotRead)
{
    m_folder.WriteFile("system.ini", "[WINDOWS]\r\nCHARSET=UTF-8\r\n");
    m_folder.WriteFile("image/bg.png", "not decoded, only found");
    m_folder.WriteFile("note.txt", "attached");
    m_folder.WriteFile("macro.iet", "*greet\n[return]\n");
    m_folder.WriteFile("main.iet",
        "*start\n"
        "[lyc id=0 file=image/bg mask2=image/bg]\n"
        "[lyprop id=0 left=1 alpha=2 draggable=1 colour=3]\n"
        "[httppost url=\"http://127.0.0.1/\" key0=a value0=b key1=c file1=note.txt keyx=d label=start]\n"
        "[greet who=me]\n"
        "[calllua function=f anything=1]\n"
        "[link label=nowhere]\n"
        "[/link]\n"
        "[exit]\n");
    const CommandResult normal = Lint({});
    EXPECT_EQ(normal.status, 1) << normal.errors;
    EXPECT_EQ(normal.output, "main.iet(7): [link] names the label \"nowhere\", which main.iet does not define\n");

    const CommandResult strict = Lint({"--strict"});
    EXPECT_EQ(strict.status, 1) << strict.errors;
    // colour draws no "did you mean" because no parameter of lyprop is offered as close to it.
    EXPECT_EQ(strict.output,
        "main.iet(2): [lyc] has no parameter \"mask2\"; did you mean \"mask\"?\n"
        "main.iet(3): [lyprop] has no parameter \"colour\"\n"
        "main.iet(4): [httppost] has no parameter \"keyx\"; did you mean \"keyN\"?\n"
        "main.iet(7): [link] names the label \"nowhere\", which main.iet does not define\n");
}

// The strictness string begins with its own blank so that "lint" and "--strict" stay separate
// words; NAVAREL_DEMO_GAME is the demo game's folder.
TEST_F(ScriptLintTool, TheDemoIsCleanAlsoWhenStrict)
{
    for (const char* strictness : {"", " --strict"}) {
        const CommandResult demo = test::RunCommand(std::string(NAVAREL_SCRIPT_TOOL) + " lint" + strictness +
            " --game=" + ShellQuoted(std::string(NAVAREL_DEMO_GAME)));
        EXPECT_EQ(demo.status, 0) << strictness << "\n" << demo.output << demo.errors;
    }
}

}  // namespace
}  // namespace navarel
