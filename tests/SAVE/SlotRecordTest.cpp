/*
 * Checks how a slot record lays out the runs of a save slot, and how save data turns those runs
 * into slot files and reads them back. A fake owner writes each of its keys with ten times the key
 * as the value, and it notes which runs it was asked to read, so a test can see both the written
 * order and what came back. KeysInWrittenOrder rebuilds the body order from the archive's key
 * table. The SlotFiles fixture wires a fake owner of the Debug run into a real CSaveData, whose
 * restorer reads that run back.
 */
#include "FILE/CSerializer.h"
#include "FILE/LittleEndian.h"
#include "SAVE/CSaveData.h"
#include "SAVE/CSlotRecord.h"
#include "SAVE/SaveFile.h"
#include "VARIABLE/CNavarelVariables.h"
#include "support/FailingWriteSteps.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace navarel::test {
namespace {

// An owner of some runs that writes, per run, the keys given for it and
// notes which runs were read.
class CFakeOwner : public ISlotFields {
public:
    // Every run the owner is registered for must have an entry here, because both write and read
    // look it up with at, which throws on a missing run.
    explicit CFakeOwner(std::map<SlotSection, std::vector<std::uint32_t>> keys) : m_keys(std::move(keys)) { }

    void WriteSlotFields(SlotSection section, CSerializer& archive) const override
    {
        // Each value is the key times ten, so key 39 is written as 390, and a read can be checked
        // against that rule.
        for (const std::uint32_t key : m_keys.at(section))
            archive.Write(key, static_cast<std::int32_t>(key * 10));
    }
    void ReadSlotFields(SlotSection section, CSerializer& archive) override
    {
        // The run is noted before any field is read, so a run whose keys all fail to read still
        // shows up in m_read.
        m_read.push_back(section);
        for (const std::uint32_t key : m_keys.at(section)) {
            std::int32_t value = 0;
            // Read returns false on success. A key that fails to read leaves any earlier value in
            // m_values untouched.
            if (!archive.Read(key, value))
                m_values[key] = value;
        }
    }

    std::map<SlotSection, std::vector<std::uint32_t>> m_keys;
    std::vector<SlotSection> m_read;
    std::map<std::uint32_t, std::int32_t> m_values;
};

// The keys of an archive in the order their fields lie in the body.
std::vector<std::uint32_t> KeysInWrittenOrder(const std::vector<std::uint8_t>& bytes, std::size_t start)
{
    // The archive starts with a 32-bit little-endian field count, followed by one 8-byte entry per
    // field: the key, then the field's offset into the body.
    const std::uint32_t count = LoadLittleEndian32(bytes.data() + start);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes.data() + start + 4 + 8 * i;
        entries.emplace_back(LoadLittleEndian32(entry + 4), LoadLittleEndian32(entry));
    }
    // Pairs sort by offset first, so an entry (key 30, offset 40) follows (key 2, offset 8), and
    // the keys come out in body order rather than table order.
    std::sort(entries.begin(), entries.end());
    std::vector<std::uint32_t> keys;
    for (const auto& [offset, key] : entries)
        keys.push_back(key);
    return keys;
}

TEST(SlotRecord, RunsAreWrittenInTheirOrderWhoeverOwnsThem)
{
    CFakeOwner first({{SlotSection::SkipAllowed, {2}}, {SlotSection::Variables, {30}}});
    CFakeOwner second({{SlotSection::AutomodeIndicators, {1, 19}}, {SlotSection::ScriptPosition, {36, 3, 4}},
        {SlotSection::Backlog, {31}}});
    CSlotRecord record;
    // Registration order does not matter; an unowned run is left out.
    record.Register(SlotSection::Variables, first);
    record.Register(SlotSection::Backlog, second);
    record.Register(SlotSection::ScriptPosition, second);
    record.Register(SlotSection::SkipAllowed, first);
    record.Register(SlotSection::AutomodeIndicators, second);

    CSerializer with;
    record.Write(with, CSlotRecord::Backlog::With);
    // The expected order is AutomodeIndicators, SkipAllowed, ScriptPosition, Variables, Backlog.
    // Within a run the keys keep their owner's order, so 36, 3, 4 stays unsorted.
    EXPECT_EQ(KeysInWrittenOrder(with.GetBytes(), 0), (std::vector<std::uint32_t> {1, 19, 2, 36, 3, 4, 30, 31}));
    CSerializer without;
    // Without the backlog, only the Backlog run (key 31) is dropped, and every other run is
    // written the same.
    record.Write(without, CSlotRecord::Backlog::Without);
    EXPECT_EQ(KeysInWrittenOrder(without.GetBytes(), 0), (std::vector<std::uint32_t> {1, 19, 2, 36, 3, 4, 30}));
}

TEST(SlotRecord, ReadsTheRunsOfARangeAndALaterOwnerReplacesTheFirst)
{
    CFakeOwner placeholder({{SlotSection::RightClick, {6}}});
    CFakeOwner owner({{SlotSection::RightClick, {6, 51}}, {SlotSection::Debug, {9, 39}}});
    CSlotRecord record;
    record.Register(SlotSection::RightClick, placeholder);
    // Registering a second owner for RightClick replaces the first, so the placeholder is never
    // written or read.
    record.Register(SlotSection::RightClick, owner);
    record.Register(SlotSection::Debug, owner);
    CSerializer archive;
    record.Write(archive, CSlotRecord::Backlog::With);
    const std::vector<std::uint8_t> bytes = archive.GetBytes();

    CSerializer reader;
    ASSERT_FALSE(reader.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    // The range is inclusive. AutomodeIndicators has no owner here, so only RightClick is read
    // from this range.
    record.Read(reader, SlotSection::AutomodeIndicators, SlotSection::RightClick);
    EXPECT_EQ(owner.m_read, std::vector<SlotSection> {SlotSection::RightClick});
    EXPECT_TRUE(placeholder.m_read.empty());
    record.Read(reader, SlotSection::Debug, SlotSection::Debug);
    // Both reads land in the same owner: 6 and 51 from RightClick, 9 and 39 from Debug, each value
    // ten times its key.
    EXPECT_EQ(owner.m_values, (std::map<std::uint32_t, std::int32_t> {{6, 60}, {51, 510}, {9, 90}, {39, 390}}));
}

class SlotFiles : public ::testing::Test {
protected:
    SlotFiles()
    {
        m_saveData.GetSlotRecord().Register(SlotSection::Debug, m_owner);
        // The restorer counts its calls and reads the Debug run back. It returns the refusal flag,
        // and true makes the load fail.
        m_saveData.SetSlotRestorer([this](CSerializer& archive) {
            ++m_restores;
            m_saveData.GetSlotRecord().Read(archive, SlotSection::Debug, SlotSection::Debug);
            return m_refuse;
        });
    }
    std::string SaveFolder() const { return (m_folder.GetPath() / "save").string(); }
    std::filesystem::path SavePath(const std::string& name) const { return m_folder.GetPath() / "save" / name; }

    // m_folder is declared before m_saveData because the save data's initialiser calls SaveFolder,
    // which reads the folder's path.
    TemporaryGameFolder m_folder;
    CReadMarks m_readMarks;
    CNavarelVariables m_variables;
    CSaveData m_saveData {SaveFolder(), m_readMarks, m_variables};
    CFakeOwner m_owner {{{SlotSection::Debug, {9, 39}}}};
    int m_restores = 0;
    bool m_refuse = false;
};

TEST_F(SlotFiles, ASlotGoesToTheRestorerWhenItsVersionIsOneThousandToTenNinetyNine)
{
    const std::vector<std::uint8_t> slot = m_saveData.MakeSlotFile(CSlotRecord::Backlog::With);
    ASSERT_GE(slot.size(), SaveFileHeaderSize);
    // A slot file opens with four magic bytes. The next four hold the version as a little-endian
    // 32-bit number, which the loop below overwrites.
    EXPECT_EQ(std::string(slot.begin(), slot.begin() + 4), "BOWS");
    const struct {
        std::uint32_t version;
        bool fails;
    } cases[] = {{1000, false}, {1099, false}, {999, true}, {1100, true}, {0, true}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.version);
        std::vector<std::uint8_t> bytes = slot;
        const auto version = StoreLittleEndian32(testCase.version);
        std::copy(version.begin(), version.end(), bytes.begin() + 4);
        m_restores = 0;
        EXPECT_EQ(m_saveData.ReadRecord(bytes), testCase.fails);
        EXPECT_EQ(m_restores, testCase.fails ? 0 : 1);
    }
    // The loaded version is the last one accepted, 1099. The rejected 1100 and 0 that came after
    // it leave it unchanged.
    EXPECT_EQ(m_saveData.GetLoadedVersion(), 1099u);
    EXPECT_EQ(m_owner.m_values, (std::map<std::uint32_t, std::int32_t> {{9, 90}, {39, 390}}));
}

TEST_F(SlotFiles, ARefusedSlotFailsTheRead)
{
    ASSERT_FALSE(m_saveData.SaveSlot("one.dat", CSlotRecord::Backlog::With));
    m_refuse = true;
    // ReadFile returns true on failure. The restorer runs once, and its refusal keeps the loaded
    // version at 0.
    EXPECT_TRUE(m_saveData.ReadFile("one.dat"));
    EXPECT_EQ(m_restores, 1);
    EXPECT_EQ(m_saveData.GetLoadedVersion(), 0u);
}

TEST_F(SlotFiles, ASlotNameWithAFolderCreatesIt)
{
    // A backslash in the slot name is taken as a folder separator, so the file lands in save/slots
    // and reads back under a forward-slash name.
    ASSERT_FALSE(m_saveData.SaveSlot("slots\\one.dat", CSlotRecord::Backlog::With));
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePath("slots/one.dat")));
    EXPECT_FALSE(m_saveData.ReadFile("slots/one.dat"));
    EXPECT_EQ(m_restores, 1);
}

// Every file the save data writes goes through the atomic writer: whichever
// step fails, the old global, system and slot files stay as they were.
TEST_F(SlotFiles, AFailedWriteAtAnyStepKeepsTheOldFiles)
{
    m_variables.SetString("g.count", "1");
    m_variables.SetString("s.volume", "1");
    m_saveData.SaveGlobal(CSaveData::Write::Always);
    ASSERT_FALSE(m_saveData.SaveSlot("slot.dat", CSlotRecord::Backlog::With));
    const std::string global = TemporaryGameFolder::ReadFile(SavePath("saveg.dat"));
    const std::string system = TemporaryGameFolder::ReadFile(SavePath("system.dat"));
    const std::string slot = TemporaryGameFolder::ReadFile(SavePath("slot.dat"));
    // An extra key makes the next slot differ from the saved one, so a write that went through
    // would show up as a changed file.
    m_owner.m_keys[SlotSection::Debug] = {9, 39, 40};

    int change = 2;
    for (const WriteStep step :
        {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Close, WriteStep::Rename}) {
        SCOPED_TRACE(NameOf(step));
        CFailingWriteSteps failing(step);
        // Both variables take a fresh value each round, so IfChanged has a change to write in both
        // the global and the system file.
        m_variables.SetString("g.count", std::to_string(change));
        m_variables.SetString("s.volume", std::to_string(change++));
        m_saveData.SaveGlobal(CSaveData::Write::IfChanged);
        EXPECT_TRUE(m_saveData.SaveSlot("slot.dat", CSlotRecord::Backlog::With));
        // Three failed writes match the three files, global, system and slot, so none of them
        // bypassed the failing step.
        EXPECT_EQ(failing.m_failed, 3);
        EXPECT_EQ(TemporaryGameFolder::ReadFile(SavePath("saveg.dat")), global);
        EXPECT_EQ(TemporaryGameFolder::ReadFile(SavePath("system.dat")), system);
        EXPECT_EQ(TemporaryGameFolder::ReadFile(SavePath("slot.dat")), slot);
        // Only the three saved files remain in the folder, so a failed write leaves nothing
        // behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SavePath("")), {}), 3);
    }
}

}  // namespace
}  // namespace navarel::test
