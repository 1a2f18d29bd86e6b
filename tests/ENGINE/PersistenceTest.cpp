/*
 * Checks what the engine keeps across runs in its save folder: read marks and g. variables in
 * saveg.dat, s. variables in system.dat, no t. variables. ReadRecord parses a file's 8-byte header
 * and serialized body so tests can compare contents. The tests show when files are written: at
 * click waits only for what changed, never while skipping, and at reset, while unreadable files
 * leave the boot with defaults.
 */
#include "EngineTestSupport.h"

#include "SAVE/SaveFile.h"

#include <filesystem>
#include <map>
#include <set>

namespace navarel::test {
namespace {

using Persistence = EngineTest;
using CVariableMap = std::map<std::string, std::string>;

// The record of a persistent file as the save folder holds it.
struct CRecord {
    std::uint8_t m_kind = 0;
    CReadMarks m_readMarks;
    CVariableMap m_variables;
};

// Checks the header, three letters, a kind byte and four fixed bytes, and returns a default record
// with a failed expectation when fewer than 8 bytes exist; body fields are read by number, read
// marks as 1 and variables as 2 in a kind G file, variables as 1 otherwise.
CRecord ReadRecord(const std::filesystem::path& path)
{
    const std::string bytes = TemporaryGameFolder::ReadFile(path);
    CRecord record;
    EXPECT_GE(bytes.size(), 8u);
    if (bytes.size() < 8)
        return record;
    EXPECT_EQ(bytes.substr(0, 3), "BOW");
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xE8\x03\x00\x00", 4));
    record.m_kind = static_cast<std::uint8_t>(bytes[3]);
    CSerializer archive;
    archive.Attach(bytes.data() + 8, static_cast<std::uint32_t>(bytes.size() - 8));
    if (record.m_kind == 'G') {
        archive.Read(1, record.m_readMarks);
        archive.Read(2, record.m_variables);
    } else {
        archive.Read(1, record.m_variables);
    }
    return record;
}

TEST_F(Persistence, ReadMarksAndGlobalAndSystemVariablesSurviveANewEngine)
{
    Write("main.iet",
        "[debugprint data=$g.name]\n"
        "[debugprint data=$s.volume]\n"
        "[debugprint data=$t.temp]\n"
        "[@]\n"
        "[exit]\n");
    Start();
    // Variables never set print as 0.
    EXPECT_EQ(Frame(), "main.iet(1): debugprint 0\nmain.iet(2): debugprint 0\nmain.iet(3): debugprint 0\n");
    // What the "var" tag will do: assignments through the variable store.
    Engine().GetVariables().SetString("g.name", "kept");
    Engine().GetVariables().SetInt("s.volume", 700);
    Engine().GetVariables().SetInt("t.temp", 5);
    Frame({LeftButton});
    ASSERT_TRUE(Engine().IsEnded());

    const CRecord global = ReadRecord(SavePath("saveg.dat"));
    EXPECT_EQ(global.m_kind, 'G');
    // Every block run is marked read, indexes 0 to 4, up to and including the exit.
    EXPECT_EQ(global.m_readMarks, (CReadMarks {{"main.iet", {0, 1, 2, 3, 4}}}));
    EXPECT_EQ(global.m_variables, (CVariableMap {{"g.name", "kept"}}));
    const CRecord system = ReadRecord(SavePath("system.dat"));
    EXPECT_EQ(system.m_kind, 'X');
    EXPECT_EQ(system.m_variables.at("s.volume"), "700");
    EXPECT_EQ(system.m_variables.at("s.engineversion"), "1523");
    EXPECT_FALSE(system.m_variables.contains("t.temp"));

    // Start builds the engine again, which reads both files back: g. and s. values return, and
    // t.temp is 0 again.
    Start();
    EXPECT_EQ(Engine().GetReadMarks(), global.m_readMarks);
    EXPECT_EQ(Frame(), "main.iet(1): debugprint kept\nmain.iet(2): debugprint 700\nmain.iet(3): debugprint 0\n");
}

TEST_F(Persistence, ClickWaitWritesOnlyWhatChanged)
{
    Write("main.iet", "[@]\n[@]\n[@]\n[exit]\n");
    Start();
    Frame();
    // The first click wait writes the system file: boot set its values.
    EXPECT_FALSE(std::filesystem::exists(SavePath("saveg.dat")));
    ASSERT_TRUE(std::filesystem::exists(SavePath("system.dat")));
    // With system.dat gone, the next waits show whether it is written again.
    std::filesystem::remove(SavePath("system.dat"));

    Frame({LeftButton});
    EXPECT_FALSE(std::filesystem::exists(SavePath("saveg.dat")));
    EXPECT_FALSE(std::filesystem::exists(SavePath("system.dat")));

    // Only a changed g. variable makes the third click wait write saveg.dat; system.dat stays
    // absent.
    Engine().GetVariables().SetInt("g.seen", 1);
    Frame({LeftButton});
    EXPECT_EQ(ReadRecord(SavePath("saveg.dat")).m_variables, (CVariableMap {{"g.seen", "1"}}));
    EXPECT_FALSE(std::filesystem::exists(SavePath("system.dat")));
}

TEST_F(Persistence, NothingIsWrittenAtClickWaitsWhileSkipping)
{
    Write("main.iet", "[@]\n[@]\n[stop]\n");
    Start();
    // Control held skips both click waits without a click, reaching [stop], and nothing is written
    // though g.seen changed.
    m_device.m_down.insert(Control);
    Engine().GetVariables().SetInt("g.seen", 1);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Stopped);
    EXPECT_FALSE(std::filesystem::exists(SavePath("saveg.dat")));
    EXPECT_FALSE(std::filesystem::exists(SavePath("system.dat")));
}

TEST_F(Persistence, UnreadableFilesLeaveTheBootWithDefaults)
{
    std::filesystem::create_directories(SavePath(""));
    // A three-byte file fails to load.
    Write("save/saveg.dat", "BOW");
    Write("save/system.dat", std::string("BOWX\x4C\x04\x00\x00", 8));  // version 1100
    Write("main.iet", "[debugprint data=$s.engineversion]\n[exit]\n");
    Start();
    // Boot falls back to defaults: no read marks, and s.engineversion as the engine sets it.
    EXPECT_TRUE(Engine().GetReadMarks().empty());
    EXPECT_EQ(RunToEnd(), "main.iet(1): debugprint 1523\n");
}

TEST_F(Persistence, ResetWritesTheGlobalFileAndBootsAgain)
{
    Write("main.iet", "[debugprint data=$g.runs]\n[reset]\n");
    Start();
    Engine().GetVariables().SetInt("g.runs", 1);
    // [reset] writes saveg.dat before booting again, so g.runs set before this frame is in the
    // file.
    EXPECT_EQ(Frame(), "main.iet(1): debugprint 1\n");
    EXPECT_EQ(ReadRecord(SavePath("saveg.dat")).m_variables, (CVariableMap {{"g.runs", "1"}}));
    Engine().GetVariables().SetInt("t.lost", 1);
    // The boot script starts again once the old screen has faded out, at
    // once on a click.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Engine().GetState(), CNavarel::WaitState::Transition);
    EXPECT_EQ(Frame({Enter}), "main.iet(1): debugprint 1\n");
    // t. variables do not survive the new boot.
    EXPECT_EQ(Engine().GetVariables().Find("t.lost"), nullptr);
}

}  // namespace
}  // namespace navarel::test
