/*
 * Checks WriteFileAtomically against a temporary game folder. A successful call leaves the joined
 * pieces as the file's contents with no other file beside it. When CFailingWriteSteps makes any
 * one write step fail, exactly one file is left in the folder, holding either the whole old or the
 * whole new contents. The call returns false on success and true on failure, which is why
 * successful writes sit under ASSERT_FALSE.
 */
#include "FILE/AtomicFile.h"

#include "support/FailingWriteSteps.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace navarel {
namespace {

using test::CFailingWriteSteps;
using test::TemporaryGameFolder;
using test::WriteStep;

// Views the text's characters as unsigned bytes without copying, so the span is valid only while
// the text's storage lives; an empty text gives an empty span.
std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Sorting makes the comparison independent of directory iteration order; a leftover temporary file
// would show up as an extra name.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, WritesThePiecesInOrderAndLeavesNoTemporaryFile)
{
    TemporaryGameFolder folder;
    folder.WriteFile("save/slot.dat", "old contents");
    // The empty middle piece checks that a zero-length span adds nothing and does not break the
    // sequence: "new " + "" + "contents" gives "new contents".
    ASSERT_FALSE(WriteFileAtomically("save/slot.dat", {Bytes("new "), Bytes(""), Bytes("contents")}));
    EXPECT_EQ(TemporaryGameFolder::ReadFile(folder.GetPath() / "save/slot.dat"), "new contents");
    EXPECT_EQ(FilesIn(folder.GetPath() / "save"), std::vector<std::string> {"slot.dat"});
}

TEST(AtomicFile, CreatesTheFoldersOfTheName)
{
    TemporaryGameFolder folder;
    // Both backslash and forward slash separate folders here, so a and a/b must both be created
    // before c.dat can be written.
    ASSERT_FALSE(WriteFileAtomically("a\\b/c.dat", {Bytes("x")}));
    EXPECT_EQ(TemporaryGameFolder::ReadFile(folder.GetPath() / "a/b/c.dat"), "x");
}

// Whichever step fails before the rename, the old file is untouched and the
// temporary file is gone; the write reports the failure.
TEST(AtomicFile, AFailedStepBeforeTheRenameKeepsTheOldFile)
{
    for (const WriteStep step :
        {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        SCOPED_TRACE(test::NameOf(step));
        TemporaryGameFolder folder;
        folder.WriteFile("save/slot.dat", "old contents");
        CFailingWriteSteps failing(step);
        // The new contents are longer than the old, so a partly written file could not pass for
        // the old one.
        EXPECT_TRUE(WriteFileAtomically("save/slot.dat", {Bytes("new contents that are longer")}));
        // A count of exactly one shows the chosen step was reached and failed once, not skipped.
        EXPECT_EQ(failing.m_failed, 1);
        EXPECT_EQ(TemporaryGameFolder::ReadFile(folder.GetPath() / "save/slot.dat"), "old contents");
        EXPECT_EQ(FilesIn(folder.GetPath() / "save"), std::vector<std::string> {"slot.dat"});
    }
}

// The folder's entry is flushed last: when that fails the new file is
// already whole in place, never a mix of the two.
TEST(AtomicFile, AFailedFolderFlushLeavesTheNewFileWhole)
{
    TemporaryGameFolder folder;
    folder.WriteFile("save/slot.dat", "old contents");
    CFailingWriteSteps failing(WriteStep::SyncFolder);
    EXPECT_TRUE(WriteFileAtomically("save/slot.dat", {Bytes("new contents")}));
    EXPECT_EQ(failing.m_failed, 1);
    EXPECT_EQ(TemporaryGameFolder::ReadFile(folder.GetPath() / "save/slot.dat"), "new contents");
    EXPECT_EQ(FilesIn(folder.GetPath() / "save"), std::vector<std::string> {"slot.dat"});
}

}  // namespace
}  // namespace navarel
