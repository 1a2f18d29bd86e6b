#pragma once

#include "SAVE/CSlotRecord.h"
#include "SAVE/CSoundRecords.h"
#include "SCRIPT/CScriptBlock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CNavarelVariables;
struct CSaveFileContent;

// Script file name to the indices of its blocks executed at least once.
using CReadMarks = std::map<std::string, std::set<std::int32_t>, std::less<>>;
// Layer id to the blocks that built the layer, in the order they ran.
using CLayerRecipes = std::map<std::string, std::vector<CScriptBlock>, std::less<>>;

// The engine's persistent records: the global file "saveg.dat" (read marks
// and "g." variables) and the system file "system.dat" ("s." variables),
// both in the save folder given at construction; save slots, whose record
// the owners registered in the slot layout write and read; and what a slot
// needs to build the scene again: the layer recipes, kept current by the
// layer tags, and the sound records, both replayed by the loader. The engine
// owns this object; it borrows the engine's read marks and variable store,
// which outlive it.
class CSaveData : public ISlotFields {
public:
    static constexpr std::string_view GlobalFileName = "saveg.dat";
    static constexpr std::string_view SystemFileName = "system.dat";

    enum class Write { IfChanged, Always };
    // How a block joins a layer recipe: merged into the recipe's blocks of
    // the same tag (appended when there is none), or appended as it is.
    enum class Record { Merge, Append };

    // Applies a slot's record that was read; true when the slot could not
    // be restored (nothing changed then).
    using SlotRestorer = std::function<bool(CSerializer& archive)>;

    // An empty folder means the current one.
    CSaveData(std::string saveFolder, CReadMarks& readMarks, CNavarelVariables& variables)
        : m_saveFolder(std::move(saveFolder)), m_readMarks(readMarks), m_variables(variables)
    {
    }

    // The version of the last file read; 0 before any.
    std::uint32_t GetLoadedVersion() const { return m_loadedVersion; }
    const CLayerRecipes& GetLayerRecipes() const { return m_layerRecipes; }
    // The music and looping effects a loaded game starts again.
    const CSoundRecords& GetSoundRecords() const { return m_soundRecords; }
    CSoundRecords& GetSoundRecords() { return m_soundRecords; }
    const std::string& GetSaveFolder() const { return m_saveFolder; }
    // Which owner writes and reads each run of a slot's record.
    CSlotRecord& GetSlotRecord() { return m_slotRecord; }
    const CSlotRecord& GetSlotRecord() const { return m_slotRecord; }

    // The slot runs kept here: the layer recipes and the sound records.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
    // Who applies a slot's record; without one slots are refused.
    void SetSlotRestorer(SlotRestorer restorer) { m_slotRestorer = std::move(restorer); }

    // Writes "saveg.dat" when asked to always or when a "g." variable changed
    // since the last write, then "system.dat" when an "s." variable changed.
    // A file that cannot be written is skipped silently.
    void SaveGlobal(Write global);
    // Reads a persistent file of the save folder and applies its record:
    // the global kind replaces the read marks and adds or overwrites "g."
    // variables, the system kind adds or overwrites "s." variables, other
    // kinds read nothing; a slot goes to the slot restorer. True on failure
    // (missing, short, foreign or wrong-version file, or a slot the restorer
    // refused); nothing changes then.
    [[nodiscard]] bool ReadFile(std::string_view fileName);
    // The same for the bytes of a whole file already in memory.
    [[nodiscard]] bool ReadRecord(std::vector<std::uint8_t> bytes);
    // Writes a save slot of the file name (folders in it are created): every
    // run of the slot layout, the backlog's only when asked for. True when
    // the file could not be written; the old one is then unchanged.
    [[nodiscard]] bool SaveSlot(std::string_view fileName, CSlotRecord::Backlog backlog) const;
    // The bytes of a slot's file, as SaveSlot writes them.
    std::vector<std::uint8_t> MakeSlotFile(CSlotRecord::Backlog backlog) const;

    // The recipe of the layer id becomes this one block.
    void ReplaceRecipe(std::string_view id, const CScriptBlock& block);
    // Adds a block to the recipe of the layer id. Merging assigns every
    // parameter of the block into each block of the recipe with the same
    // tag name, overwriting values of the same key, and appends the block
    // when the recipe has none of that name.
    void RecordBlock(std::string_view id, const CScriptBlock& block, Record how);
    // Removes the blocks with the tag name from the recipe of the layer id;
    // a recipe left empty goes altogether.
    void EraseBlocks(std::string_view id, std::string_view tagName);
    // Forgets the recipe of the layer id.
    void EraseRecipe(std::string_view id);

private:
    bool ApplyRecord(const CSaveFileContent& content);

    std::string m_saveFolder;
    CReadMarks& m_readMarks;
    CNavarelVariables& m_variables;
    std::uint32_t m_loadedVersion = 0;
    CLayerRecipes m_layerRecipes;
    CSoundRecords m_soundRecords;
    CSlotRecord m_slotRecord;
    SlotRestorer m_slotRestorer;
};

}  // namespace navarel
