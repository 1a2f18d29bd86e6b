/*
 * Gives the script its save, load, autosave and screenshot tags, and rebuilds a running game from
 * a slot's record. The save data reaches RestoreSlot through the slot restorer set in the
 * constructor. RestoreSlot reads the record sections in a fixed order, then freezes the engine,
 * clears the scene, and rebuilds pages, layers and sound by replaying recorded blocks through the
 * engine. The autosave mode is the topic's only state of its own: it travels in each slot's
 * Autosave section and decides whether AutosaveAtWait writes.
 */
#include "ENGINE/CSaveTags.h"

#include "ENGINE/CNavarel.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/Parameters.h"
#include "FILE/CFileName.h"
#include "FILE/CSerializer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "NavarelAssert.h"
#include "SAVE/CSaveData.h"
#include "SAVE/SaveFile.h"

#include <string>
#include <vector>

namespace navarel {

namespace {

// Archive key of the autosave mode field; WriteSlotFields and ReadSlotFields use this same key.
enum : std::uint32_t { AutosaveModeKey = 5 };

}  // namespace

CSaveTags::CSaveTags(
    CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CTextTags& text, CSoundTags& sound)
    : m_engine(engine), m_graphics(graphics), m_saveData(saveData), m_text(text), m_sound(sound)
{
    // The lambda captures this; copying is deleted, so no second object shares this registration.
    m_saveData.SetSlotRestorer([this](CSerializer& archive) { return RestoreSlot(archive); });
}

void CSaveTags::RegisterTags(CTagTable& table)
{
    // Each tag is bound to a member handler together with the parameter names it accepts.
    table.Register("save", *this, &CSaveTags::TagSave, {"file"});
    table.Register("load", *this, &CSaveTags::TagLoad, {"file", "type", "time", "rule", "vague", "input"});
    table.Register("autosave", *this, &CSaveTags::TagAutosave, {"allow"});
    table.Register("takess", *this, &CSaveTags::TagTakeScreenshot, {});
    table.Register("savess", *this, &CSaveTags::TagSaveScreenshot, {"file", "width", "height"});
}

void CSaveTags::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    NAVAREL_ASSERT(section == SlotSection::Autosave);
    // The mode is stored as its underlying value, 0, 1 or 2.
    archive.Write(AutosaveModeKey, static_cast<std::int32_t>(m_autosaveMode));
}

void CSaveTags::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    NAVAREL_ASSERT(section == SlotSection::Autosave);
    // Read gives false on success, so a missing field also leaves the mode unchanged.
    std::int32_t mode = 0;
    // A value that names no mode leaves the mode as it is.
    if (!archive.Read(AutosaveModeKey, mode) && mode >= 0 && mode <= 2)
        m_autosaveMode = static_cast<AutosaveMode>(mode);
}

void CSaveTags::AutosaveAtWait()
{
    // Off and OnClose write nothing here.
    if (m_autosaveMode == AutosaveMode::AtWaits)
        WriteAutosave(CSlotRecord::Backlog::Without);
}

void CSaveTags::WriteAutosave(CSlotRecord::Backlog backlog)
{
    // A slot that cannot be written is tried again at the next chance.
    (void)m_saveData.SaveSlot(AutosaveFileName, backlog);
}

bool CSaveTags::RestoreSlot(CSerializer& archive)
{
    // A true result refuses the slot before any state below is touched, and is passed back as the
    // refusal.
    if (m_engine.LoadSlotScripts(archive))
        return true;
    const CSlotRecord& record = m_saveData.GetSlotRecord();
    // Every field up to the sound records, into the topics' state.
    record.Read(archive, SlotSection::AutomodeIndicators, SlotSection::Sound);
    record.Read(archive, SlotSection::Variables, SlotSection::Variables);
    // The persistent records are reloaded right after the variables section is read, before the
    // backlog and message layer ids.
    m_engine.ReloadPersistentRecords();
    record.Read(archive, SlotSection::Backlog, SlotSection::Backlog);
    record.Read(archive, SlotSection::MessageLayerIds, SlotSection::MessageLayerIds);
    // Checked above; a file that vanished since ends the script as a
    // missing file does.
    (void)m_engine.LoadPositionScripts();

    // Everything from here to Thaw is replayed with the wait state frozen.
    m_engine.Freeze();
    ClearScene();
    // Replay results are dropped, so a failing block does not stop the rebuild.
    const auto replay = [this](const CScriptBlock& block) { (void)m_engine.ReplayRecordedBlock(block); };
    m_text.RestorePages(replay);
    // Layers are replayed after the message pages and before the sound.
    ReplayLayerRecipes();
    m_text.HideGlyphLayers();
    m_sound.RestoreSounds();
    m_engine.Thaw();
    // false: the slot was accepted and applied.
    return false;
}

void CSaveTags::ClearScene()
{
    if (m_graphics) {
        // From the back state only: the screen shows the running game
        // until the loaded scene is shown, at once or through a transition.
        std::vector<std::string> layers;
        // Names are gathered first, so the children are not walked while layers are being deleted
        // from them.
        for (const auto& [name, child] : m_graphics->GetRoot()->GetBackChildren())
            layers.push_back(name);
        for (const std::string& name : layers)
            m_graphics->DeleteLayers(name, nullptr);
    }
    // Silence keeps the sound records, so RestoreSounds can still replay the slot's music and
    // loops.
    m_sound.Silence();
}

void CSaveTags::ReplayLayerRecipes()
{
    // Copies: the replayed handlers may change the recipes they come from.
    const CLayerRecipes recipes = m_saveData.GetLayerRecipes();
    // Two passes over all ids: the first replays only "lyc" blocks, the second everything else.
    // E.g. id 1 [lyc, lyp] and id 2 [lyc] replay as lyc 1, lyc 2, lyp 1.
    for (const bool creating : {true, false}) {
        for (const auto& [id, blocks] : recipes) {
            for (const CScriptBlock& block : blocks) {
                if ((block.GetName() == "lyc") == creating)
                    (void)m_engine.ReplayRecordedBlock(block);
            }
        }
    }
}

bool CSaveTags::TagSave(const CScriptBlock& block, Restoring)
{
    const std::string& file = GetTextParam(block, "file");
    // SaveSlot returns true on failure. An empty file name skips the slot write, but the global
    // data is still saved.
    if (!file.empty() && m_saveData.SaveSlot(file, CSlotRecord::Backlog::With))
        m_engine.LogAt(CNavarel::LogWarning, block, "[%s] the game could not be saved to %s", block.GetName().c_str(),
            file.c_str());
    m_saveData.SaveGlobal(CSaveData::Write::Always);
    return false;
}

bool CSaveTags::TagLoad(const CScriptBlock& block, Restoring restoring)
{
    const std::string& file = GetTextParam(block, "file");
    // ReadFile returns true when nothing was loaded.
    if (m_saveData.ReadFile(file)) {
        m_engine.LogAt(CNavarel::LogWarning, block, "[%s] no saved game could be loaded from %s",
            block.GetName().c_str(), file.c_str());
        return false;
    }
    if (!block.FindParam("type")) {
        // Without a transition the loaded scene shows at once.
        if (m_graphics)
            m_graphics->EndTransition();
        return false;
    }
    // With a type, the same block goes to the "trans" handler, whose result becomes this tag's;
    // without that handler nothing waits.
    const TagHandler* transition = m_engine.GetTagTable().Find("trans");
    return transition && (*transition)(block, restoring);
}

bool CSaveTags::TagAutosave(const CScriptBlock& block, Restoring)
{
    const std::string& allow = GetTextParam(block, "allow");
    // Any other value leaves the mode as it is.
    if (allow == "0")
        m_autosaveMode = AutosaveMode::Off;
    else if (allow == "1")
        m_autosaveMode = AutosaveMode::OnClose;
    else if (allow == "2")
        m_autosaveMode = AutosaveMode::AtWaits;
    return false;
}

bool CSaveTags::TagTakeScreenshot(const CScriptBlock&, Restoring)
{
    if (m_graphics)
        m_graphics->CaptureScreenshot();
    return false;
}

bool CSaveTags::TagSaveScreenshot(const CScriptBlock& block, Restoring)
{
    if (!m_graphics)
        return false;
    std::string file = GetTextParam(block, "file");
    // E.g. "shot" becomes "shot.png"; "shot.bmp" keeps its name.
    if (ExtensionOf(file).empty())
        file += ".png";
    // Width and height default to the game's size.
    const int width = GetIntParam(block, "width", m_graphics->GetGameWidth());
    const int height = GetIntParam(block, "height", m_graphics->GetGameHeight());
    // A file that cannot be written is skipped silently.
    (void)m_graphics->SaveScreenshot(GetSaveFilePath(m_saveData.GetSaveFolder(), file), width, height);
    // A later display of the file shows the new picture.
    m_graphics->GetSurfaceManager().Purge(GetTextParam(block, "file"));
    // Both the name as written and the name with the added extension are purged, so a cached
    // picture under either name is dropped.
    m_graphics->GetSurfaceManager().Purge(file);
    return false;
}

}  // namespace navarel
