/*
 * Tests reading and writing save files through CSaveData and WriteSaveFile in a temporary game
 * folder. Header builds the 8-byte header from three magic letters, a kind letter and a 32-bit
 * version, and Archive supplies the body written by a CSerializer. In these tests ReadFile and
 * WriteSaveFile return true on failure. The tests cover which headers are accepted, how the global
 * file updates read marks and variables, truncated bodies, which files SaveGlobal writes and what
 * goes into each, and writes into folders or through a blocked temporary file.
 */
#include "FILE/CSerializer.h"
#include "SAVE/CSaveData.h"
#include "SAVE/SaveFile.h"
#include "VARIABLE/CNavarelVariables.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace navarel::test {
namespace {

std::string Header(char kind, std::uint32_t version)
{
    std::string header = "BOW";
    header += kind;
    // The version goes in lowest byte first: 1000 (0x3E8) becomes E8 03 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        header += static_cast<char>((version >> shift) & 0xFF);
    return header;
}

std::string Archive(const std::function<void(CSerializer&)>& fill)
{
    CSerializer archive;
    fill(archive);
    const std::vector<std::uint8_t> bytes = archive.GetBytes();
    return std::string(bytes.begin(), bytes.end());
}

class SaveData : public ::testing::Test {
protected:
    std::string SaveFolder() const { return (m_folder.GetPath() / "save").string(); }
    void WriteSave(const std::string& name, std::string_view bytes) { m_folder.WriteFile("save/" + name, bytes); }
    std::filesystem::path SavePath(const std::string& name) const { return m_folder.GetPath() / "save" / name; }

    TemporaryGameFolder m_folder;
    CReadMarks m_readMarks;
    CNavarelVariables m_variables;
    // Declared after m_folder, so SaveFolder() can use it when this member is built.
    CSaveData m_saveData {SaveFolder(), m_readMarks, m_variables};
};

TEST_F(SaveData, HeaderChecks)
{
    const struct {
        const char* what;
        std::string bytes;
        bool fails;
    } cases[] = {
        {"version 1000", Header('G', 1000), false},
        {"version 1099", Header('G', 1099), false},
        {"version 1100", Header('G', 1100), true},
        {"version 999", Header('G', 999), true},
        {"shorter than the header", Header('G', 1000).substr(0, 7), true},
        {"foreign magic", "BOX" + Header('G', 1000).substr(3), true},
        {"header of a file from before the magic", std::string(8, '\0'), true},
        {"unknown kind reads nothing", Header('Q', 1000), false},
        {"a save slot, with no restorer to apply it", Header('S', 1000), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        WriteSave("file.dat", testCase.bytes);
        // Versions 1000 to 1099 are accepted. An unknown kind is read as empty and succeeds, while
        // a slot file fails here because no restorer was given.
        EXPECT_EQ(m_saveData.ReadFile("file.dat"), testCase.fails);
    }
    // A missing file counts as a failure.
    EXPECT_TRUE(m_saveData.ReadFile("missing.dat"));
    EXPECT_EQ(m_saveData.GetLoadedVersion(), 1000u);
}

TEST_F(SaveData, GlobalFileReplacesTheReadMarksAndAddsVariables)
{
    m_readMarks = {{"old.iet", {1, 2}}};
    m_variables.SetString("g.kept", "yes");
    m_variables.SetString("g.over", "old");
    WriteSave("saveg.dat", Header('G', 1000) + Archive([](CSerializer& archive) {
        // Field 1 holds the read marks and field 2 the variables.
        archive.Write(1, CReadMarks {{"main.iet", {0, 5}}});
        archive.Write(2, std::map<std::string, std::string> {{"g.over", "new"}, {"g.added", "1"}});
    }));
    EXPECT_FALSE(m_saveData.ReadFile("saveg.dat"));
    // The read marks are replaced whole, so old.iet goes. The variables are merged: g.kept stays,
    // g.over is overwritten and g.added is new.
    EXPECT_EQ(m_readMarks, (CReadMarks {{"main.iet", {0, 5}}}));
    EXPECT_EQ(m_variables.GetString("g.kept"), "yes");
    EXPECT_EQ(m_variables.GetString("g.over"), "new");
    EXPECT_EQ(m_variables.GetString("g.added"), "1");
}

TEST_F(SaveData, EmptyGlobalRecordEmptiesTheReadMarks)
{
    m_readMarks = {{"old.iet", {1}}};
    // A header with no fields still counts as a record and leaves no read marks.
    WriteSave("saveg.dat", Header('G', 1000));
    EXPECT_FALSE(m_saveData.ReadFile("saveg.dat"));
    EXPECT_TRUE(m_readMarks.empty());
}

TEST_F(SaveData, TruncatedArchiveIsReadWithoutFailing)
{
    std::string archive = Archive([](CSerializer& out) {
        out.Write(1, CReadMarks {{"a.iet", {1, 2, 3}}});
        out.Write(2, std::map<std::string, std::string> {{"g.x", "1"}});
    });
    // Cutting the body in half still reads without failing, but g.x from field 2 is not set.
    archive.resize(archive.size() / 2);
    WriteSave("saveg.dat", Header('G', 1000) + archive);
    EXPECT_FALSE(m_saveData.ReadFile("saveg.dat"));
    EXPECT_EQ(m_variables.GetString("g.x"), "");
}

TEST_F(SaveData, SaveGlobalWritesWhatChangedAndReadsBack)
{
    m_readMarks = {{"main.iet", {0, 1, 7}}};
    m_variables.SetString("g.name", "ann");
    m_variables.SetInt("s.volume", 800);
    m_variables.SetInt("t.temporary", 1);
    m_variables.SetInt("slot", 1);
    m_saveData.SaveGlobal(CSaveData::Write::IfChanged);
    ASSERT_TRUE(std::filesystem::exists(SavePath("saveg.dat")));
    ASSERT_TRUE(std::filesystem::exists(SavePath("system.dat")));
    EXPECT_EQ(TemporaryGameFolder::ReadFile(SavePath("system.dat")).substr(0, 8), Header('X', 1000));

    std::filesystem::remove(SavePath("saveg.dat"));
    std::filesystem::remove(SavePath("system.dat"));
    // With both files deleted and nothing changed, IfChanged writes nothing. Always rewrites
    // saveg.dat but not system.dat, which comes back only once s.volume changes.
    m_saveData.SaveGlobal(CSaveData::Write::IfChanged);
    EXPECT_FALSE(std::filesystem::exists(SavePath("saveg.dat")));
    m_saveData.SaveGlobal(CSaveData::Write::Always);
    EXPECT_TRUE(std::filesystem::exists(SavePath("saveg.dat")));
    EXPECT_FALSE(std::filesystem::exists(SavePath("system.dat")));
    m_variables.SetInt("s.volume", 900);
    m_saveData.SaveGlobal(CSaveData::Write::IfChanged);
    EXPECT_TRUE(std::filesystem::exists(SavePath("system.dat")));

    CReadMarks readMarks;
    CNavarelVariables variables;
    CSaveData reader(SaveFolder(), readMarks, variables);
    EXPECT_FALSE(reader.ReadFile("saveg.dat"));
    EXPECT_FALSE(reader.ReadFile("system.dat"));
    EXPECT_EQ(readMarks, m_readMarks);
    EXPECT_EQ(variables.CopyAll(), (std::map<std::string, std::string> {{"g.name", "ann"}, {"s.volume", "900"}}));
}

TEST_F(SaveData, NamesWithFoldersCreateThemAndAFailedWriteKeepsTheOldFile)
{
    CSerializer archive;
    archive.Write(1, std::string("value"));
    // The backslash turns into a folder: slots is created and the write succeeds.
    EXPECT_FALSE(WriteSaveFile(SaveFolder(), "slots\\one.dat", SaveFileKind::Slot, archive));
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePath("slots/one.dat")));

    WriteSave("blocked.dat", Header('X', 1000));
    // A folder at blocked.dat.part makes this write fail, and the existing blocked.dat keeps its
    // old bytes.
    std::filesystem::create_directories(SavePath("blocked.dat.part/inside"));
    CSerializer other;
    EXPECT_TRUE(WriteSaveFile(SaveFolder(), "blocked.dat", SaveFileKind::System, other));
    EXPECT_EQ(TemporaryGameFolder::ReadFile(SavePath("blocked.dat")), Header('X', 1000));
}

}  // namespace
}  // namespace navarel::test
