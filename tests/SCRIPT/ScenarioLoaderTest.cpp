/*
 * Tests LoadScenario, which finds a named scenario either as a loose file in the game folder or
 * inside a pack archive, parses it with the tag settings in tag.ini, and fills a block vector. The
 * fixture owns a temporary game folder, and both loose files and written archives land in it. Load
 * expects success, which is a false return. A failed load returns true and leaves the caller's
 * vector untouched.
 */
#include "SCRIPT/ScenarioLoader.h"

#include "ScriptTestSupport.h"
#include "pack/CPackArchiveWriter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

namespace navarel::test {
namespace {

class ScenarioLoader : public ::testing::Test {
protected:
    // Packs every name/bytes pair into one Pf3 archive at path under the game folder. Write
    // returns true on failure, so the assertion prints the writer's error only then.
    void WriteArchive(const std::string& path, std::vector<std::pair<std::string, std::string>> entries)
    {
        CPackArchiveWriter writer;
        for (auto& [name, bytes] : entries)
            writer.AddData(name, bytes);
        ASSERT_FALSE(writer.Write(m_game.GetPath() / path, CPackArchiveWriter::Format::Pf3)) << writer.GetError();
    }

    // A failure is recorded with the scenario name, but the vector is still returned so the
    // comparison shows whatever came out.
    static std::vector<CScriptBlock> Load(std::string_view name, Charset charset = Charset::ShiftJis)
    {
        std::vector<CScriptBlock> blocks;
        EXPECT_FALSE(LoadScenario(name, charset, blocks)) << name;
        return blocks;
    }

    TemporaryGameFolder m_game;
};

TEST_F(ScenarioLoader, LooseScenarioWithLooseTagSettings)
{
    // The section maps item positions to parameter names: position 0 is name and 1 is face, so
    // "taro,smile" gives name=taro and face=smile. The CRLF line ends must not leak into the last
    // value.
    m_game.WriteFile("tag.ini", "[chara]\r\n0=name\r\n1=face\r\n");
    m_game.WriteFile("main.iet", "chara taro,smile\r\n*start\r\n");
    EXPECT_EQ(
        Load("main.iet"), (std::vector {Tag(1, "chara", {{"face", "smile"}, {"name", "taro"}}), Label(2, "start")}));
}

TEST_F(ScenarioLoader, ScenarioAndTagSettingsFromAnArchive)
{
    // Both files come from the archive. The scenario is named by its stored backslash path, and
    // this tag.ini uses LF line ends.
    WriteArchive("root.pfs", {{"tag.ini", "[se]\n0=file\n"}, {"scenario\\main.iet", "se bell\n"}});
    EXPECT_EQ(Load("scenario\\main.iet"), (std::vector {Tag(1, "se", {{"file", "bell"}})}));
}

TEST_F(ScenarioLoader, TagSettingsAreReadAnewForEveryParse)
{
    m_game.WriteFile("main.iet", "se bell\n");
    m_game.WriteFile("tag.ini", "[se]\n0=file\n");
    EXPECT_EQ(Load("main.iet"), (std::vector {Tag(1, "se", {{"file", "bell"}})}));
    // Rewriting tag.ini between two loads changes the parameter name from file to storage, so the
    // settings must not be kept from one LoadScenario call to the next.
    m_game.WriteFile("tag.ini", "[se]\n0=storage\n");
    EXPECT_EQ(Load("main.iet"), (std::vector {Tag(1, "se", {{"storage", "bell"}})}));
}

TEST_F(ScenarioLoader, MissingTagSettingsTurnLineTagsWithItemsIntoMessages)
{
    m_game.WriteFile("main.iet", "se bell\nwait\n");
    const std::vector<CScriptBlock> blocks = Load("main.iet");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].GetType(), Type::Message);
    EXPECT_EQ(blocks[1], Tag(2, "wait"));
}

// Section names and items in Shift_JIS; 表示 ends in the trail byte 0x5C.
TEST_F(ScenarioLoader, ShiftJisTagSettings)
{
    m_game.WriteFile("tag.ini", "[\x95\x5C\x8E\xA6]\n0=\x96\xBC\x91\x4F\n");
    // The tag name and its item value both end in a trail byte equal to a backslash. The parser
    // must therefore step over whole Shift_JIS characters rather than take that byte as an escape.
    m_game.WriteFile("main.iet", "[&linetag allow=1 prefix=#]\n#\x95\x5C\x8E\xA6 \x83\x5C\n");
    EXPECT_EQ(Load("main.iet"), (std::vector {Tag(2, "\x95\x5C\x8E\xA6", {{"\x96\xBC\x91\x4F", "\x83\x5C"}})}));
}

TEST_F(ScenarioLoader, MissingScenarioFailsAndLeavesBlocksAlone)
{
    // The vector starts non-empty so the test can show that a failed load neither clears it nor
    // appends to it.
    std::vector<CScriptBlock> blocks {Text(1, "kept")};
    EXPECT_TRUE(LoadScenario("missing.iet", Charset::ShiftJis, blocks));
    EXPECT_EQ(blocks, (std::vector {Text(1, "kept")}));
}

}  // namespace
}  // namespace navarel::test
