#pragma once

#include "ENGINE/TagHandler.h"
#include "SAVE/CSlotRecord.h"
#include "SAVE/ISlotFields.h"

#include <cstdint>
#include <string_view>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CSaveData;
class CSerializer;
class CSoundTags;
class CTagTable;
class CTextTags;

// Saving and loading games: the tags "save", "load", "autosave", "takess"
// and "savess", the autosave mode with its writes of "autosave.dat", and
// the restore that rebuilds a running game from a slot: it reads every run
// of the record, takes the persistent records from their own files, then,
// with the wait state frozen, builds the message layers, their pages, the
// layers and the sound again by replaying the recorded blocks.
class CSaveTags : public ISlotFields {
public:
    enum class AutosaveMode : std::int32_t { Off = 0, OnClose = 1, AtWaits = 2 };
    static constexpr std::string_view AutosaveFileName = "autosave.dat";

    // The graphics context is null when no drawing back end could be set
    // up; screenshots then do nothing. Everything given outlives the topic.
    // The topic becomes the save data's slot restorer.
    CSaveTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CTextTags& text, CSoundTags& sound);
    CSaveTags(const CSaveTags&) = delete;
    CSaveTags& operator=(const CSaveTags&) = delete;

    void RegisterTags(CTagTable& table);

    AutosaveMode GetAutosaveMode() const { return m_autosaveMode; }

    // The autosave mode's field.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;

    // A new game: autosave off.
    void Reset() { m_autosaveMode = AutosaveMode::Off; }
    // Entering a click wait or a stop while not skipping: in autosave mode
    // 2 the slot "autosave.dat" is written, without the backlog.
    void AutosaveAtWait();
    // Writes "autosave.dat"; a file that cannot be written is skipped.
    void WriteAutosave(CSlotRecord::Backlog backlog);
    // Applies a slot's record to the running game. A slot whose position or
    // call stack names a script that cannot be loaded is refused before
    // anything changes (true).
    [[nodiscard]] bool RestoreSlot(CSerializer& archive);

private:
    bool TagSave(const CScriptBlock& block, Restoring restoring);
    bool TagLoad(const CScriptBlock& block, Restoring restoring);
    bool TagAutosave(const CScriptBlock& block, Restoring restoring);
    bool TagTakeScreenshot(const CScriptBlock& block, Restoring restoring);
    bool TagSaveScreenshot(const CScriptBlock& block, Restoring restoring);

    // The running game's layers and sound go, so that the replay builds the
    // slot's scene alone (the text topic clears its message layers).
    void ClearScene();
    // The layer recipes in ascending id order: every "lyc" first, then the
    // blocks of the other tags.
    void ReplayLayerRecipes();

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
    CTextTags& m_text;
    CSoundTags& m_sound;
    AutosaveMode m_autosaveMode = AutosaveMode::Off;
};

}  // namespace navarel
