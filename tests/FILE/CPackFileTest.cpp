/*
 * Tests how CNavarelPackFile finds game files: first loose files in the game folder, matched
 * ignoring letter case, then entries of pack archives written by CPackArchiveWriter in each of its
 * formats. It covers archives named after folders, numbered volumes that replace earlier entries,
 * archives appended to a program, and the cache of loaded indexes and missing names. It also
 * covers broken archives, entries whose archive was removed, and the copy and delete commands.
 * Each test gets its own temporary game folder. Tests that write archives more than once call
 * CPackFile::ClearCache, because that cache is static.
 */
#include "FILE/CPackFile.h"
#include "FILE/FileCommands.h"
#include "pack/CPackArchiveWriter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navarel {
namespace {

using Format = CPackArchiveWriter::Format;

class PackFileTest : public ::testing::Test {
protected:
    // Writes the entries as an archive at path inside the game folder after creating its parent
    // folders, placing it after the given program's bytes when program is set. Write returns true
    // on failure and GetError explains why.
    void WriteArchive(const std::string& path, Format format, std::vector<std::pair<std::string, std::string>> entries,
        const std::filesystem::path* program = nullptr)
    {
        CPackArchiveWriter writer;
        for (auto& [name, bytes] : entries)
            writer.AddData(name, bytes);
        std::filesystem::create_directories((m_game.GetPath() / path).parent_path());
        ASSERT_FALSE(writer.Write(m_game.GetPath() / path, format, program)) << writer.GetError();
    }

    // Reading in 7-byte pieces makes longer entries take several reads and ends an entry partway
    // through the buffer; a read of 0 ends the loop.
    static std::string ReadAll(CFile& file)
    {
        std::string bytes;
        char buffer[7];
        while (const std::size_t count = file.Read(buffer, sizeof buffer))
            bytes.append(buffer, count);
        return bytes;
    }

    // The bytes a name opens to, or "<missing>".
    static std::string Contents(std::string_view name)
    {
        CNavarelPackFile file;
        if (file.Open(name))
            return "<missing>";
        return ReadAll(file);
    }

    test::TemporaryGameFolder m_game;
};

TEST_F(PackFileTest, EveryFormatServesItsEntries)
{
    for (const Format format : {Format::Pf0, Format::Pf1, Format::Pf2, Format::Pf3}) {
        SCOPED_TRACE(static_cast<int>(format));
        // Clearing inside the loop makes each format's archive be read afresh instead of being
        // served from the previous format's index.
        CPackFile::ClearCache();
        WriteArchive("root.pfs", format, {{"main.iet", "hello"}, {"image\\bg.png", "PNGDATA"}, {"empty", ""}});
        EXPECT_EQ(Contents("main.iet"), "hello");
        EXPECT_EQ(Contents("image\\bg.png"), "PNGDATA");
        // Forward slashes in a requested name match entries stored with backslashes.
        EXPECT_EQ(Contents("image/bg.png"), "PNGDATA");
        EXPECT_EQ(Contents("empty"), "");
        EXPECT_EQ(Contents("IMAGE\\bg.png"), "<missing>") << "entry names are case-sensitive";

        CNavarelPackFile file;
        std::vector<std::string> names;
        // ListEntries returns false on success and gives the names in sorted order, not the order
        // they were added.
        ASSERT_FALSE(file.ListEntries("root.pfs", names));
        EXPECT_EQ(names, (std::vector<std::string> {"empty", "image\\bg.png", "main.iet"}));
    }
}

TEST_F(PackFileTest, LooseFileWinsAndIsFoundIgnoringCase)
{
    WriteArchive("root.pfs", Format::Pf2, {{"script\\main.iet", "archived"}});
    m_game.WriteFile("Script/Main.IET", "loose");
    CNavarelPackFile file;
    ASSERT_FALSE(file.Open("script/main.iet"));
    // The name reported is the requested one with slashes turned into backslashes, not the loose
    // file's letter case; an empty archive path marks a loose file.
    EXPECT_EQ(file.GetName(), "script\\main.iet");
    EXPECT_EQ(file.GetArchivePath(), "");
    EXPECT_EQ(file.Size(), 5);
    EXPECT_EQ(ReadAll(file), "loose");
}

TEST_F(PackFileTest, EntryWindowLimitsReadsAndSeeks)
{
    WriteArchive("root.pfs", Format::Pf1, {{"a", "0123456789"}, {"b", "abcdef"}});
    CNavarelPackFile file;
    ASSERT_FALSE(file.Open("b"));
    EXPECT_EQ(file.Size(), 6);
    EXPECT_EQ(file.GetArchivePath(), "root.pfs");
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(file.Tell(), 4);
    // Reads stay inside entry b's six bytes even though entry a shares the same archive.
    EXPECT_EQ(file.Read(buffer, 16), 2u) << "only the bytes left in the entry";
    EXPECT_EQ(file.Read(buffer, 16), 0u);

    EXPECT_EQ(file.Seek(1, SeekOrigin::Begin), 0);
    EXPECT_EQ(file.Seek(100, SeekOrigin::Current), 0);
    EXPECT_EQ(file.Tell(), 1) << "a relative seek past the end does not move";
    // From the end, -2 lands at offset 4 of 6, leaving "ef" to read.
    EXPECT_EQ(file.Seek(-2, SeekOrigin::End), 0);
    EXPECT_EQ(file.Read(buffer, 16), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");

    // Clone(true) hands the open entry over to the clone, so afterwards the original has nothing
    // open and reports -1 for both Size and Close.
    auto clone = file.Clone(true);
    EXPECT_EQ(clone->GetName(), "b");
    EXPECT_EQ(clone->Size(), 6);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Close(), -1);
}

TEST_F(PackFileTest, FolderArchivesAreSearchedByPrefix)
{
    WriteArchive("image.pfs", Format::Pf2, {{"bg\\sky.png", "sky"}});
    // A folder beside an archive of the same name does not hide the archive.
    WriteArchive("image/chara", Format::Pf3, {{"face.png", "face"}});
    // The name's first folder, image, selects image.pfs and the rest, bg\sky.png, is looked up
    // inside it; image/chara selects the archive file of that name in the image folder.
    EXPECT_EQ(Contents("image\\bg\\sky.png"), "sky");
    EXPECT_EQ(Contents("image/chara/face.png"), "face");
    EXPECT_EQ(Contents("image\\bg\\none.png"), "<missing>");
    EXPECT_EQ(Contents("nofolder.png"), "<missing>");
}

TEST_F(PackFileTest, LaterVolumesReplaceEntries)
{
    // Volumes .000, .001 and .005 are read after the root archive in number order, and each
    // replaces entries of the same name. So c, present in the root, .000 and .001, comes from
    // .001.
    WriteArchive("root.pfs", Format::Pf2, {{"a", "root"}, {"b", "root"}, {"c", "root"}});
    WriteArchive("root.pfs.000", Format::Pf1, {{"b", "vol0"}, {"c", "vol0"}});
    WriteArchive("root.pfs.001", Format::Pf0, {{"c", "vol1"}});
    WriteArchive("root.pfs.005", Format::Pf3, {{"d", "vol5"}});
    EXPECT_EQ(Contents("a"), "root");
    EXPECT_EQ(Contents("b"), "vol0");
    EXPECT_EQ(Contents("c"), "vol1");
    EXPECT_EQ(Contents("d"), "vol5") << "gaps in the volume numbers are skipped";
}

TEST_F(PackFileTest, VolumesAreFoundByOneListingWhateverTheirLetterCase)
{
    WriteArchive("data/Root.pfs", Format::Pf2, {{"a", "root"}});
    WriteArchive("data/ROOT.PFS.999", Format::Pf1, {{"a", "vol999"}});
    WriteArchive("data/root.pfs.010", Format::Pf1, {{"a", "vol10"}, {"b", "vol10"}});
    WriteArchive("data/root.pfs.12", Format::Pf1, {{"b", "two digits"}});
    WriteArchive("data/root.pfs.1000", Format::Pf1, {{"b", "four digits"}});
    WriteArchive("data/root.pfs.0x1", Format::Pf1, {{"b", "not a number"}});
    // Only three-digit numeric suffixes count, matched ignoring letter case and ordered by number.
    // So .010 comes before .999, while .12, .1000 and .0x1 are skipped. The names keep the letter
    // case found on disk, under the requested folder written with a backslash.
    EXPECT_EQ(CPackFile::FindVolumes("data\\Root.pfs"),
        (std::vector<std::string> {"data\\root.pfs.010", "data\\ROOT.PFS.999"}));
    CNavarelPackFile file;
    ASSERT_FALSE(file.LoadArchive("data\\Root.pfs"));
    std::vector<std::string> names;
    ASSERT_FALSE(file.ListEntries("data\\Root.pfs", names));
    EXPECT_EQ(names, (std::vector<std::string> {"a", "b"}));
    // a comes from .999, the last volume loaded; b exists only in .010 among the volumes that
    // count.
    EXPECT_EQ(CPackFile::FindEntry("data\\Root.pfs", "a")->m_archivePath, "data\\ROOT.PFS.999");
    EXPECT_EQ(CPackFile::FindEntry("data\\Root.pfs", "b")->m_archivePath, "data\\root.pfs.010");
}

TEST_F(PackFileTest, ArchiveAppendedToProgramServesEntries)
{
    // Two program files, one starting with the ELF magic bytes and one with MZ, each padded with
    // zeros. In turn, each has the archive written after its bytes into game, which then becomes
    // the default archive.
    const auto elf = m_game.WriteFile("engine",
        std::string("\x7F"
                    "ELF",
            4) +
            std::string(100, '\0'));
    std::string mzBytes = "MZ" + std::string(200, '\0');
    const auto mz = m_game.WriteFile("engine.exe", mzBytes);
    for (const auto* program : {&elf, &mz}) {
        SCOPED_TRACE(program->string());
        CPackFile::ClearCache();
        WriteArchive("game", Format::Pf2, {{"main.iet", "appended"}}, program);
        CPackFile::SetDefaultArchivePath((m_game.GetPath() / "game").string());
        EXPECT_EQ(Contents("main.iet"), "appended");
    }
}

TEST_F(PackFileTest, ProgramWithoutArchiveFallsBackToLooseFiles)
{
    // Nothing follows this program's bytes, so the default archive yields no entries and names
    // resolve only to loose files.
    m_game.WriteFile("engine",
        std::string("\x7F"
                    "ELF",
            4) +
            std::string(100, '\0'));
    m_game.WriteFile("main.iet", "loose");
    CPackFile::SetDefaultArchivePath("engine");
    EXPECT_EQ(Contents("main.iet"), "loose");
    EXPECT_EQ(Contents("other.iet"), "<missing>");
}

TEST_F(PackFileTest, MissingNamesStayMissingUntilCacheIsCleared)
{
    WriteArchive("data.pfs", Format::Pf2, {{"one.txt", "1"}});
    EXPECT_EQ(Contents("data\\two.txt"), "<missing>");
    WriteArchive("data.pfs", Format::Pf2, {{"one.txt", "1"}, {"two.txt", "2"}});
    EXPECT_EQ(Contents("data\\two.txt"), "<missing>") << "the archive was read once and the name remembered";
    // ClearFileCaches drops both the remembered missing name and the loaded index, so the
    // rewritten archive is read again.
    ClearFileCaches();
    EXPECT_EQ(Contents("data\\two.txt"), "2");
}

TEST_F(PackFileTest, BrokenArchivesNeverReadPastTheirData)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each root.pfs either claims more than the file holds or is no archive at all. None may serve
    // a name or list an entry, and ListEntries reports failure.
    const Case cases[] = {
        {"pf0 claiming four billion entries", std::string("pf0\xFF\xFF\xFF\xFF", 7) + std::string(13, 'x')},
        {"pf0 with no entries", std::string("pf0\0\0\0\0", 7)},
        {"pf1 index longer than the file", std::string("pf1\xF0\xFF\xFF\x7F", 7) + std::string(8, '\0')},
        {"pf2 index with a lying map count",
            std::string("pf2\x08\0\0\0"
                        "\0\0\0\0"
                        "\xFF\xFF\xFF\xFF",
                15)},
        {"unknown magic", "pf9xxxxxxxxx"},
        {"truncated magic", "p"},
        {"program whose base points past the end", std::string("MZ") + std::string(26, '\0') + "\xFF\xFF\xFF\x0F"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPackFile::ClearCache();
        m_game.WriteFile("root.pfs", c.bytes);
        EXPECT_EQ(Contents("anything"), "<missing>");
        CNavarelPackFile file;
        std::vector<std::string> names;
        EXPECT_TRUE(file.ListEntries("root.pfs", names));
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(PackFileTest, MalformedArchiveNeverServesPartOfItsIndex)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each archive holds one complete entry "a" (the file's first three
    // bytes) before the index breaks off.
    const std::string pf0Entry = std::string("a") + std::string(259, '\0') + std::string("\0\0\0\0\3\0\0\0", 8);
    const std::string pf1Index = std::string("\0\0\0\0"
                                             "\2\0\0\0"
                                             "\1\0\0\0a"
                                             "\0\0\0\0\3\0\0\0"
                                             "\1\0\0\0b",
        26);
    const Case cases[] = {
        {"pf0 whose second entry is cut short", std::string("pf0\2\0\0\0", 7) + pf0Entry + std::string(10, 'x')},
        {"pf1 whose second entry is cut short", std::string("pf1\x1A\0\0\0", 7) + pf1Index},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPackFile::ClearCache();
        m_game.WriteFile("root.pfs", c.bytes);
        // The second attempt is answered from the cache and must fail the same way, showing that
        // no part of the index was kept.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_EQ(Contents("a"), "<missing>");
            CNavarelPackFile file;
            std::vector<std::string> names;
            EXPECT_TRUE(file.ListEntries("root.pfs", names));
            EXPECT_EQ(CPackFile::FindEntry("root.pfs", "a"), nullptr);
        }

        // The failure is remembered: the archive is not read again until the
        // caches are cleared.
        WriteArchive("root.pfs", Format::Pf2, {{"a", "repaired"}});
        EXPECT_EQ(Contents("a"), "<missing>");
        CPackFile::ClearCache();
        EXPECT_EQ(Contents("a"), "repaired");
    }
}

TEST_F(PackFileTest, EntryWhoseArchiveVanishedFailsToOpen)
{
    struct Case {
        const char* archive;
        const char* name;
    };
    const Case cases[] = {{"root.pfs", "a"}, {"data.pfs", "data\\a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        CPackFile::ClearCache();
        WriteArchive(c.archive, Format::Pf2, {{"a", "abc"}});
        ASSERT_EQ(Contents(c.name), "abc") << "the index is loaded while the archive exists";
        // Removing the archive after its index is cached leaves the entry known but unopenable:
        // Open fails and every accessor reports the closed state, with -1 or 0.
        std::filesystem::remove(m_game.GetPath() / c.archive);

        CNavarelPackFile file;
        EXPECT_TRUE(file.Open(c.name));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Size(), -1);
        char buffer[4];
        EXPECT_EQ(file.Read(buffer, 4), 0u);
        EXPECT_EQ(file.Tell(), -1);
        EXPECT_EQ(file.Seek(0, SeekOrigin::Begin), -1);
    }
}

TEST_F(PackFileTest, CopyCreatesDestinationFoldersAndDeleteRemoves)
{
    // An entry of 3 << 20 bytes, that is 3 MiB, checks that the whole entry is copied, not just
    // its start.
    WriteArchive("root.pfs", Format::Pf3, {{"src\\data.bin", std::string(3 << 20, 'q')}});
    EXPECT_EQ(CopyGameFile("src\\data.bin", "out\\deep\\copy.bin"), FileCopyResult::Copied);
    EXPECT_EQ(test::TemporaryGameFolder::ReadFile(m_game.GetPath() / "out/deep/copy.bin"), std::string(3 << 20, 'q'));
    // No file with a .part suffix may remain beside the copy after a successful copy.
    EXPECT_FALSE(std::filesystem::exists(m_game.GetPath() / "out/deep/copy.bin.part"));

    EXPECT_EQ(CopyGameFile("src\\none.bin", "out\\x.bin"), FileCopyResult::SourceMissing);
    m_game.WriteFile("blocker", "a file where a folder should be");
    // A regular file named blocker takes the place where a folder must be created, so the
    // destination cannot be written.
    EXPECT_EQ(CopyGameFile("src\\data.bin", "blocker\\x.bin"), FileCopyResult::DestinationUnwritable);

    // DeleteGameFile finds the file ignoring letter case and returns false on success; deleting
    // the now missing file again returns true.
    EXPECT_FALSE(DeleteGameFile("OUT\\deep\\COPY.bin"));
    EXPECT_FALSE(std::filesystem::exists(m_game.GetPath() / "out/deep/copy.bin"));
    EXPECT_TRUE(DeleteGameFile("out\\deep\\copy.bin"));
}

}  // namespace
}  // namespace navarel
