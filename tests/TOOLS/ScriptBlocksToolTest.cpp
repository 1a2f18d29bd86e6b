/*
 * Drives the navarel-script blocks subcommand as a child process and checks its exit status,
 * standard output and standard error. The fixture builds one shell command from the tool path, the
 * subcommand and each argument shell-quoted, and runs it through test::RunCommand. Each test first
 * writes its game files into its own temporary folder. Every expected output line holds the source
 * line number, a line type and the block's comma form, with a comma inside a value escaped by a
 * backslash.
 */
#include "pack/CPackArchiveWriter.h"
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CommandResult;
using test::ShellQuoted;

class ScriptBlocksTool : public ::testing::Test {
protected:
    // Runs navarel-script blocks with the arguments from the current folder.
    CommandResult Run(const std::vector<std::string>& arguments) const
    {
        // NAVAREL_SCRIPT_TOOL is a macro holding the tool's path; the subcommand follows it,
        // before any argument.
        std::string command = std::string(NAVAREL_SCRIPT_TOOL) + " blocks";
        for (const auto& argument : arguments)
            command += " " + ShellQuoted(argument);
        return test::RunCommand(command);
    }

    // A fresh folder per test, so files written by one test never reach another; tests that pass
    // no --game rely on the tool reading this folder.
    test::TemporaryGameFolder m_folder;
};

// 表示 and ソ end in the trail byte 0x5C; the output keeps every byte.
TEST_F(ScriptBlocksTool, PrintsLineTypeAndCommaFormOfEachBlockInShiftJis)
{
    // tag.ini names the positional parameters of chara: the first is name, the second face, so
    // "taro,smile" comes out as the pairs name,taro and face,smile.
    m_folder.WriteFile("game/tag.ini", "[chara]\r\n0=name\r\n1=face\r\n");
    m_folder.WriteFile("game/main.iet",
        "*start\r\n"
        "chara taro,smile\r\n"
        "\x95\x5C\x8E\xA6,\x83\x5C[wait time=10]\r\n"
        "[image file=\"a,b\"]\r\n");
    const CommandResult result = Run({"--game=game", "main.iet"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output,
        "1\t1\t*,start\n"
        "2\t2\tchara,face,smile,name,taro\n"
        "3\t0\t\\\\,\x95\x5C\x8E\xA6\\,\x83\x5C\n"
        "3\t2\twait,time,10\n"
        "4\t2\timage,file,a\\,b\n");
}

TEST_F(ScriptBlocksTool, ReadsTheCurrentFolderAndItsArchiveInUtf8)
{
    CPackArchiveWriter writer;
    // Gives se one positional parameter named file, so the se line below prints as se,file plus
    // its argument.
    writer.AddData("tag.ini", "[se]\n0=file\n");
    writer.AddData("scenario\\main.iet", "se \xE9\x88\xB4\n\xE3\x81\x82\xE3\x80\x82\n");
    // Write returns false on success, so GetError is printed only when writing the archive fails.
    ASSERT_FALSE(writer.Write(m_folder.GetPath() / "root.pfs", CPackArchiveWriter::Format::Pf2)) << writer.GetError();
    // No --game here: the script is found inside root.pfs, under its backslash-separated archive
    // path.
    const CommandResult result = Run({"--charset=utf8", "scenario\\main.iet"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "1\t2\tse,file,\xE9\x88\xB4\n2\t0\t\\\\,\xE3\x81\x82\xE3\x80\x82\n");
}

TEST_F(ScriptBlocksTool, TakesTheCharsetFromTheGamesSystemIniUnlessOneIsGiven)
{
    // CHARSET=UTF-8 is what makes the tool read main.iet as UTF-8 when no --charset is given.
    m_folder.WriteFile("game/system.ini", "[WINDOWS]\r\nCHARSET=UTF-8\r\n");
    // A UTF-8 character whose middle byte is "[" read as Shift_JIS would
    // start a tag.
    m_folder.WriteFile("game/main.iet", "\xE5\x9B\x9E\n");
    const CommandResult fromIni = Run({"--game=game", "main.iet"});
    EXPECT_EQ(fromIni.status, 0) << fromIni.errors;
    EXPECT_EQ(fromIni.output, "1\t0\t\\\\,\xE5\x9B\x9E\n");

    const CommandResult given = Run({"--game=game", "--charset=sjis", "main.iet"});
    EXPECT_EQ(given.status, 0) << given.errors;
    // Only inequality is checked: the Shift_JIS reading must differ from the UTF-8 one, whatever
    // it prints.
    EXPECT_NE(given.output, fromIni.output) << "--charset wins over system.ini";
}

// Exit status 1 means a file or folder could not be opened; 2 means the command line itself is
// wrong.
TEST_F(ScriptBlocksTool, FailsWithAMessageWhenTheFileCannotBeOpened)
{
    const CommandResult missing = Run({"missing.iet"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_NE(missing.errors.find("missing.iet"), std::string::npos) << missing.errors;

    const CommandResult noFolder = Run({"--game=nowhere", "main.iet"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.errors.find("nowhere"), std::string::npos) << noFolder.errors;

    // An unknown charset name and an empty argument list both count as malformed command lines.
    EXPECT_EQ(Run({"--charset=latin1", "main.iet"}).status, 2);
    EXPECT_EQ(Run({}).status, 2);
}

}  // namespace
}  // namespace navarel
