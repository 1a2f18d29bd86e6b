/*
 * Moves the interpreter's own state in and out of save slots and handles the steps around loading
 * and closing. Each slot section writes and reads its fields under fixed keys, and reading the
 * script position drops the cached current script. LoadSlotScripts checks that every script a slot
 * names can be loaded. Freeze and Thaw park the wait state and bring it back, and
 * ReplayRecordedBlock reruns recorded blocks except those that would move or leave the game.
 * CloseStep finishes the moment being left, autosaves it and writes the global record.
 */
#include "ENGINE/CNavarel.h"

#include "ENGINE/CModeTags.h"
#include "ENGINE/CSaveTags.h"
#include "ENGINE/CTransitionTags.h"
#include "NavarelAssert.h"
#include "VARIABLE/CNavarelVariables.h"

#include <any>
#include <array>

namespace navarel {

namespace {

// Each field goes under one key, and both switch statements use the same key for it, so a slot
// written by WriteSlotFields reads back through ReadSlotFields.
enum : std::uint32_t {
    PositionKey = 3,
    CallStackKey = 4,
    DebugModeKey = 9,
    VariablesKey = 30,
    MacroFilesKey = 36,
    DebugLevelKey = 39,
    KeyConfigKey = 65,
};

// Tags no record holds that would move the script position, end or restart
// the game, or reach files, programs or the network.
constexpr std::array<std::string_view, 36> NotReplayedTags {"jump", "call", "return", "exit", "reset", "stop", "@",
    "wait", "if", "else", "elseif", "/if", "loop", "/loop", "tag", "macroadd", "macrodel", "save", "load", "autosave",
    "takess", "savess", "file", "lua", "calllua", "callnative", "unison", "httpget", "httppost", "debug", "debugreload",
    "openbrowser", "exec", "keyconfig", "rclick", "dialog"};

}  // namespace

void CNavarel::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    switch (section) {
    case SlotSection::KeyConfig:
        // The bindings are not saved: no extension writes them, so the
        // frame stays empty and a load keeps the player's keys.
        archive.Write(KeyConfigKey, std::any());
        return;
    case SlotSection::ScriptPosition:
        archive.Write(MacroFilesKey, m_macroFiles);
        archive.Write(PositionKey, m_caret);
        archive.Write(CallStackKey, m_callStack);
        return;
    case SlotSection::Debug:
        archive.Write(DebugModeKey, m_debugMode);
        archive.Write(DebugLevelKey, m_debugLevel);
        return;
    case SlotSection::Variables: archive.Write(VariablesKey, *m_variables); return;
    default: NAVAREL_ASSERT(!"not a run of the interpreter");
    }
}

void CNavarel::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    switch (section) {
    case SlotSection::KeyConfig: return;
    case SlotSection::ScriptPosition:
        archive.Read(MacroFilesKey, m_macroFiles);
        archive.Read(PositionKey, m_caret);
        archive.Read(CallStackKey, m_callStack);
        // The caret may now name another file, so the cached script is dropped and looked up again
        // at the next step.
        InvalidateCurrentScript();
        return;
    case SlotSection::Debug:
        archive.Read(DebugModeKey, m_debugMode);
        archive.Read(DebugLevelKey, m_debugLevel);
        return;
    case SlotSection::Variables:
        // The store is emptied as a new one would be; the quote characters
        // and the charset stay.
        while (m_variables->GetScopeCount() > 0)
            m_variables->PopScope();
        m_variables->Erase({});
        archive.Read(VariablesKey, *m_variables);
        return;
    default: NAVAREL_ASSERT(!"not a run of the interpreter");
    }
}

void CNavarel::ReloadPersistentRecords()
{
    ReadPersistentFiles();
    m_variables->TakeGlobalChanged();
    m_variables->TakeSystemChanged();
    SetBootSystemVariables();
}

// Reads the position and call stack into locals, leaving the interpreter untouched, and loads
// every file they name, the saved position last. The first file that fails stops the loop and
// returns true; empty file names are passed over.
bool CNavarel::LoadSlotScripts(CSerializer& archive)
{
    CCaret position;
    std::deque<CCaret> callStack;
    archive.Read(PositionKey, position);
    archive.Read(CallStackKey, callStack);
    callStack.push_back(std::move(position));
    for (CCaret& entry : callStack) {
        // A slot without a position keeps the current one.
        if (entry.m_file.empty())
            continue;
        if (LoadScript(entry.m_file)) {
            Log(LogError, "the saved game names the script %s, which cannot be loaded", entry.m_file.c_str());
            return true;
        }
    }
    return false;
}

bool CNavarel::LoadPositionScripts()
{
    bool failed = false;
    for (CCaret& entry : m_callStack)
        failed = LoadScript(entry.m_file) || failed;
    failed = LoadScript(m_caret.m_file) || failed;
    InvalidateCurrentScript();
    return failed;
}

void CNavarel::Freeze()
{
    // A second freeze keeps the saved state instead of saving Frozen over it.
    if (m_caret.m_state == WaitState::Frozen)
        return;
    m_caret.m_previousState = m_caret.m_state;
    m_caret.m_state = WaitState::Frozen;
}

void CNavarel::Thaw()
{
    if (m_caret.m_state != WaitState::Frozen)
        return;
    // Only a click wait or stop is brought back; any other saved state, such as a timed wait,
    // comes back as Running.
    switch (m_caret.m_previousState) {
    case WaitState::ClickWait:
    case WaitState::Stopped: m_caret.m_state = m_caret.m_previousState; break;
    case WaitState::Running:
    case WaitState::Transition:
    case WaitState::TimedWait:
    case WaitState::Hidden:
    case WaitState::Backlog:
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog:
    case WaitState::Frozen:
    case WaitState::Ended: m_caret.m_state = WaitState::Running; break;
    }
    m_caret.m_previousState = WaitState::Running;
}

// Returns true for a block it does not run: a tag name the tag table lacks, or one of the listed
// tags. Other blocks run as restoring, and their result is dropped.
bool CNavarel::ReplayRecordedBlock(const CScriptBlock& block)
{
    if (block.GetType() == CScriptBlock::Type::Tag) {
        if (!m_tagTable.Find(block.GetName()))
            return true;
        for (const std::string_view name : NotReplayedTags) {
            if (block.GetName() == name)
                return true;
        }
    }
    ExecuteBlock(block, Restoring::Yes);
    return false;
}

void CNavarel::CloseStep()
{
    // With autosave off, only the global record is written.
    if (m_saveTags->GetAutosaveMode() != CSaveTags::AutosaveMode::Off) {
        LeaveWaitForClosing();
        // The blocks queued to run before the next one belong to the moment
        // the game is left at.
        while (!m_caret.m_pendingBlocks.empty()) {
            CScriptBlock block = std::move(m_caret.m_pendingBlocks.front());
            m_caret.m_pendingBlocks.pop_front();
            ExecuteBlock(block, Restoring::No);
        }
        m_saveTags->WriteAutosave(CSlotRecord::Backlog::With);
    }
    m_saveData->SaveGlobal(CSaveData::Write::Always);
}

// Ends a wait that would otherwise hold the game at closing; the other states are left as they
// are.
void CNavarel::LeaveWaitForClosing()
{
    switch (m_caret.m_state) {
    case WaitState::Transition: m_transitionTags->FinishTransition(); return;
    // Hide mode and the backlog end as their keys would end them.
    case WaitState::Hidden:
    case WaitState::Backlog: m_modeTags->LeaveHideOrBacklog(); return;
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog: EndWait(); return;
    case WaitState::Running:
    case WaitState::ClickWait:
    case WaitState::Stopped:
    case WaitState::TimedWait:
    case WaitState::Frozen:
    case WaitState::Ended: return;
    }
}

}  // namespace navarel
