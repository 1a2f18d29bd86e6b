/*
 * Saves and loads the engine's persistent records through the container functions of SaveFile.
 * SaveGlobal writes the global and system files from the read marks and the variable store.
 * SaveSlot and MakeSlotFile give the slot layout one archive to fill. ReadFile and ReadRecord
 * check a container's header, then ApplyRecord routes its archive by the kind byte. The object
 * also owns two slot runs, the layer recipes and the sound records; the layer tags keep the
 * recipes current through ReplaceRecipe, RecordBlock, EraseBlocks and EraseRecipe, and a slot is
 * applied only through the restorer set with SetSlotRestorer.
 */
#include "SAVE/CSaveData.h"

#include "FILE/CSerializer.h"
#include "NavarelAssert.h"
#include "SAVE/SaveFile.h"
#include "VARIABLE/CNavarelVariables.h"

namespace navarel {

namespace {

// Field keys of the global and system records.
enum : std::uint32_t { GlobalReadMarksKey = 1, GlobalVariablesKey = 2 };
enum : std::uint32_t { SystemVariablesKey = 1 };
// Key 26 sits among the other runs' keys listed in SlotSection, because every run writes into the
// one archive that CSlotRecord::Write passes along.
enum : std::uint32_t { LayerRecipesKey = 26 };

}  // namespace

void CSaveData::SaveGlobal(Write global)
{
    // Both flags are taken even when the write is forced, so that a change
    // already written is not written again.
    const bool globalChanged = m_variables.TakeGlobalChanged();
    // With Write::IfChanged and no "g." change, the global file on disk is left as it is.
    if (global == Write::Always || globalChanged) {
        CSerializer archive;
        archive.Write(GlobalReadMarksKey, m_readMarks);
        m_variables.WriteByPrefix(archive, "g.", GlobalVariablesKey);
        // A file that cannot be written is skipped: the next change tries again.
        (void)WriteSaveFile(m_saveFolder, GlobalFileName, SaveFileKind::Global, archive);
    }
    // The system file has no forced write: it is written only when an "s." variable changed since
    // the last take.
    if (m_variables.TakeSystemChanged()) {
        CSerializer archive;
        m_variables.WriteByPrefix(archive, "s.", SystemVariablesKey);
        (void)WriteSaveFile(m_saveFolder, SystemFileName, SaveFileKind::System, archive);
    }
}

bool CSaveData::SaveSlot(std::string_view fileName, CSlotRecord::Backlog backlog) const
{
    // A fresh archive for each call: every owned run writes into it in layout order, and
    // WriteSaveFile then puts the header in front.
    CSerializer archive;
    m_slotRecord.Write(archive, backlog);
    return WriteSaveFile(m_saveFolder, fileName, SaveFileKind::Slot, archive);
}

std::vector<std::uint8_t> CSaveData::MakeSlotFile(CSlotRecord::Backlog backlog) const
{
    CSerializer archive;
    m_slotRecord.Write(archive, backlog);
    // The same bytes as the file SaveSlot writes, but kept in memory instead of written.
    return MakeSaveFileBytes(SaveFileKind::Slot, archive);
}

void CSaveData::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    // Only the two runs this object owns are routed here; any other section trips the assertion
    // and writes nothing.
    switch (section) {
    case SlotSection::LayerRecipes: archive.Write(LayerRecipesKey, m_layerRecipes); return;
    case SlotSection::Sound: m_soundRecords.Write(archive); return;
    default: NAVAREL_ASSERT(!"not a run of the save data");
    }
}

void CSaveData::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    switch (section) {
    case SlotSection::LayerRecipes: archive.Read(LayerRecipesKey, m_layerRecipes); return;
    case SlotSection::Sound: m_soundRecords.Read(archive); return;
    default: NAVAREL_ASSERT(!"not a run of the save data");
    }
}

bool CSaveData::ReadFile(std::string_view fileName)
{
    CSaveFileContent content;
    // A true from ReadSaveFile (failure) short-circuits, so ApplyRecord runs only on a container
    // whose header passed; a true from ApplyRecord then reports a refused slot.
    return ReadSaveFile(m_saveFolder, fileName, content) || ApplyRecord(content);
}

bool CSaveData::ReadRecord(std::vector<std::uint8_t> bytes)
{
    CSaveFileContent content;
    // The same short-circuit as ReadFile, starting from bytes instead of a file.
    return ParseSaveFile(std::move(bytes), content) || ApplyRecord(content);
}

bool CSaveData::ApplyRecord(const CSaveFileContent& content)
{
    CSerializer archive;
    // An archive whose directory does not fit is read as an empty record.
    archive.Attach(content.m_bytes.data() + content.m_archiveOffset,
        static_cast<std::uint32_t>(content.m_bytes.size() - content.m_archiveOffset));
    // A slot changes nothing here itself: the restorer reads the archive, and the version is
    // recorded only when it accepted, so a refused slot keeps the previous version.
    if (content.m_kind == static_cast<std::uint8_t>(SaveFileKind::Slot)) {
        if (!m_slotRestorer || m_slotRestorer(archive))
            return true;
        m_loadedVersion = content.m_version;
        return false;
    }
    // Non-slot kinds always count as read; an unknown kind byte reads nothing but still updates
    // the version.
    m_loadedVersion = content.m_version;
    switch (content.m_kind) {
    case static_cast<std::uint8_t>(SaveFileKind::Global):
        // Cleared first so that the global file replaces the read marks instead of merging into
        // them; the variables are only added or overwritten.
        m_readMarks.clear();
        archive.Read(GlobalReadMarksKey, m_readMarks);
        m_variables.ReadByPrefix(archive, GlobalVariablesKey);
        break;
    case static_cast<std::uint8_t>(SaveFileKind::System): m_variables.ReadByPrefix(archive, SystemVariablesKey); break;
    default: break;
    }
    return false;
}

void CSaveData::ReplaceRecipe(std::string_view id, const CScriptBlock& block)
{
    const auto found = m_layerRecipes.find(id);
    // A missing recipe is created holding the one block; an existing one is cut down to it by
    // assign(1, block).
    if (found == m_layerRecipes.end())
        m_layerRecipes.emplace(std::string(id), std::vector<CScriptBlock> {block});
    else
        found->second.assign(1, block);
}

void CSaveData::RecordBlock(std::string_view id, const CScriptBlock& block, Record how)
{
    auto recipe = m_layerRecipes.find(id);
    // Created empty so the code below has a vector to use; a new recipe never stays empty, because
    // nothing can be merged into it and the block is then appended.
    if (recipe == m_layerRecipes.end())
        recipe = m_layerRecipes.emplace(std::string(id), std::vector<CScriptBlock>()).first;
    std::vector<CScriptBlock>& blocks = recipe->second;
    bool merged = false;
    if (how == Record::Merge) {
        for (CScriptBlock& kept : blocks) {
            // Every kept block of the same tag name takes the parameters, not only the first, so
            // two blocks with the same name both get a new key.
            if (kept.GetName() != block.GetName())
                continue;
            for (const auto& [key, value] : block.GetParams())
                kept.SetParam(key, value);
            merged = true;
        }
    }
    // In Append mode, or in Merge mode with no block of that name, a copy goes at the end, which
    // keeps the blocks in the order they ran.
    if (!merged)
        blocks.push_back(block);
}

void CSaveData::EraseBlocks(std::string_view id, std::string_view tagName)
{
    const auto recipe = m_layerRecipes.find(id);
    if (recipe == m_layerRecipes.end())
        return;
    std::erase_if(recipe->second, [tagName](const CScriptBlock& block) { return block.GetName() == tagName; });
    // Keeps the rule that no recipe is left with zero blocks.
    if (recipe->second.empty())
        m_layerRecipes.erase(recipe);
}

void CSaveData::EraseRecipe(std::string_view id)
{
    const auto recipe = m_layerRecipes.find(id);
    // An unknown id is ignored.
    if (recipe != m_layerRecipes.end())
        m_layerRecipes.erase(recipe);
}

}  // namespace navarel
