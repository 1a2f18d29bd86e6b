/*
 * Runs the built pack tool as a separate command and checks its create, list and cat commands
 * against a small source tree written in SetUp: a script, a 3-byte picture under nested folders,
 * and an empty file. Archives are made in four formats, both as a plain file and appended to a
 * small ELF-headed file, and read back by pointing cat at the folder that holds them. Usage errors
 * exit with 2 and input errors with 1, each with a message naming the problem.
 */
#include "support/RunCommand.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace navarel {
namespace {

using test::CommandResult;

// Runs the pack tool with the arguments (already quoted for the shell),
// with standard error joined to standard output.
CommandResult RunPackTool(const std::string& arguments)
{
    // Standard error is appended so a single search finds messages from either stream.
    CommandResult result = test::RunCommand(std::string(NAVAREL_PACK_TOOL) + " " + arguments);
    result.output += result.errors;
    return result;
}

class PackToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_game.WriteFile("source/main.iet", "*start\nhello\n");
        m_game.WriteFile("source/image/bg/sky.png", "SKY");
        // The empty file still counts as an entry, giving 3 in all.
        m_game.WriteFile("source/empty.txt", "");
    }

    // Single quotes keep the full temporary path as one shell argument.
    std::string Quoted(const std::string& relative) const { return "'" + (m_game.GetPath() / relative).string() + "'"; }

    test::TemporaryGameFolder m_game;
};

TEST_F(PackToolTest, CreateListAndCatRoundTripInEveryFormat)
{
    // Each format overwrites the same game/root.pfs before it is listed and read.
    for (const char* format : {"pf0", "pf1", "pf2", "pf3"}) {
        SCOPED_TRACE(format);
        const auto created = RunPackTool(
            std::string("create --format=") + format + " -o " + Quoted("game/root.pfs") + " " + Quoted("source"));
        ASSERT_EQ(created.status, 0) << created.output;
        EXPECT_EQ(created.output, "wrote 3 entries to " + (m_game.GetPath() / "game/root.pfs").string() + "\n");

        const auto listed = RunPackTool("list " + Quoted("game/root.pfs"));
        ASSERT_EQ(listed.status, 0) << listed.output;
        // Names ascend bytewise; data follows the index in the same order.
        const std::string expectedNames[] = {"empty.txt\t", "image\\bg\\sky.png\t", "main.iet\t"};
        std::size_t lineStart = 0;
        for (const auto& name : expectedNames) {
            // Each line must begin with the name and a tab; stored names use backslash separators.
            EXPECT_EQ(listed.output.compare(lineStart, name.size(), name), 0) << listed.output;
            // Moves to just past the next newline, the start of the following entry.
            lineStart = listed.output.find('\n', lineStart) + 1;
        }
        EXPECT_NE(listed.output.find("\t3\n"), std::string::npos) << "sky.png is 3 bytes";

        // cat takes the folder, not the archive, and finds the backslash-stored entry from a
        // forward-slash name.
        const auto sky = RunPackTool("cat " + Quoted("game") + " 'image/bg/sky.png'");
        EXPECT_EQ(sky.status, 0);
        EXPECT_EQ(sky.output, "SKY");
        const auto main = RunPackTool("cat " + Quoted("game") + " main.iet");
        EXPECT_EQ(main.output, "*start\nhello\n");
    }
}

TEST_F(PackToolTest, CatFindsArchiveAppendedToTheEngine)
{
    // The literal is split because a hex escape runs on through hex digits, so "\x7FELF" would
    // fold E and F into the escape.
    m_game.WriteFile("engine",
        std::string("\x7F"
                    "ELF",
            4) +
            std::string(64, '\0'));
    const auto created = RunPackTool("create --format=pf3 --append-to=" + Quoted("engine") + " -o " +
        Quoted("single/navarel") + " " + Quoted("source"));
    ASSERT_EQ(created.status, 0) << created.output;
    // Here the name is given in the stored backslash form.
    const auto sky = RunPackTool("cat " + Quoted("single") + " 'image\\bg\\sky.png'");
    EXPECT_EQ(sky.status, 0) << sky.output;
    EXPECT_EQ(sky.output, "SKY");
}

TEST_F(PackToolTest, SingleFileGameTakesThePermissionsOfTheProgram)
{
    namespace fs = std::filesystem;
    m_game.WriteFile("engine", std::string(1, '\x7F') + "ELF" + std::string(64, '\0'));
    // A game written over an older, non-executable one gets them as well.
    m_game.WriteFile("single/navarel", "old");
    // The old output is owner read and write only, so any execute bits afterwards must come from
    // the engine file.
    fs::permissions(m_game.GetPath() / "single/navarel", fs::perms::owner_read | fs::perms::owner_write);
    // Two modes are tried, 0755 and 0750, and the output must match each exactly.
    for (const fs::perms mode : {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                 fs::perms::others_read | fs::perms::others_exec,
             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}) {
        SCOPED_TRACE(static_cast<int>(mode));
        fs::permissions(m_game.GetPath() / "engine", mode);
        const auto created = RunPackTool("create --format=pf2 --append-to=" + Quoted("engine") + " -o " +
            Quoted("single/navarel") + " " + Quoted("source"));
        ASSERT_EQ(created.status, 0) << created.output;
        EXPECT_EQ(fs::status(m_game.GetPath() / "single/navarel").permissions(), mode);
    }
}

TEST_F(PackToolTest, ErrorsExitWithAMessage)
{
    // The source folder holds no archive, so the lookup fails and the message names the missing
    // entry.
    const auto missing = RunPackTool("cat " + Quoted("source") + " nothing.png");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("nothing.png"), std::string::npos) << missing.output;

    // A plain text file is not a readable archive.
    const auto badArchive = RunPackTool("list " + Quoted("source/main.iet"));
    EXPECT_EQ(badArchive.status, 1);
    EXPECT_NE(badArchive.output.find("cannot read archive"), std::string::npos);

    const auto badFormat = RunPackTool("create --format=pf7 -o x " + Quoted("source"));
    EXPECT_EQ(badFormat.status, 2);
    EXPECT_NE(badFormat.output.find("unknown format pf7"), std::string::npos);
}

}  // namespace
}  // namespace navarel
