#pragma once

#include "APPLICATION/SystemIni.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/TagHandler.h"
#include "FILE/CSerializer.h"
#include "FILE/Charset.h"
#include "SAVE/CSaveData.h"
#include "SAVE/ISlotFields.h"
#include "SCRIPT/CParsedScenario.h"
#include "SCRIPT/CScriptBlock.h"
#include "StringHash.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace navarel {

class CAnimationTags;
class CDecodeAhead;
class CDebugTags;
class CFileTags;
class CDebugServer;
class CEventTags;
class CGameWindow;
class CGraphicContext;
class CInput;
class CInputPointer;
class CLayerTags;
class CLuaTags;
class CNavarelHttp;
class CModeTags;
class CNavarelKeyConfig;
class CNavarelVariables;
class CSaveTags;
class CSoundOutput;
class CSoundTags;
class CTextTags;
class CTransitionTags;
class CTweenTags;
class CVarTags;
class CVideoTags;
class CWidgetTags;
class CWindowTags;

// The engine object: the interpreter core. It owns the loaded scripts, the
// script position with its call stack and wait state, the variables, the key
// configuration and the persistent records, runs the scenario one frame at a
// time and keeps the levelled log. Everything else a scenario acts on is a
// topic object the engine owns (layers, window, files, debugging, ...): the
// topic keeps its own state and registers its tag handlers into the engine's
// tag table.
//
// The application constructs it once with the game window, the input state
// and the start-up settings, calls Boot to start the game, Update once per
// frame before drawing, and destroys it at exit. Scenario problems are
// reported through the levelled log, never by failing.
class CNavarel : public ISlotFields {
public:
    // The script position's wait state. The values are those saved in
    // slots.
    enum class WaitState : std::int32_t {
        Running = 0,
        ClickWait = 1,
        Transition = 2,
        Stopped = 3,
        TimedWait = 4,
        Hidden = 5,
        Backlog = 6,
        Video = 7,
        Http = 8,
        Dialog = 9,
        Frozen = 11,
        Ended = 12,
    };
    using Restoring = navarel::Restoring;

    using TagHandler = navarel::TagHandler;

    // Log levels: errors, warnings and the execution trace. A line is
    // written when the debug mode is on and its level is at most the debug
    // level.
    static constexpr int LogError = 1;
    static constexpr int LogWarning = 2;
    static constexpr int LogTrace = 3;
    // A log line's formatted text is cut at this many bytes (terminator
    // included).
    static constexpr std::size_t LogLineLimit = 10240;

    // The script position: file, next block, wait conditions and state.
    // Copied and assigned as a whole; the call stack holds copies.
    class CCaret : public ISerializable {
    public:
        CCaret() = default;
        CCaret(std::string file, std::int32_t index) : m_file(std::move(file)), m_index(index) { }

        // A waiting position is saved as running with the interrupted wait
        // dropped, so a loaded game resumes stepping.
        void Serialize(CSerializer& archive) const override;
        void Deserialize(CSerializer& archive) override;

        // The file name as loaded (with ".iet" when the loader added it).
        std::string m_file;
        std::int32_t m_index = 0;
        // Frame time at which a timed wait ends; 0 for none.
        std::uint32_t m_deadline = 0;
        bool m_waitText = false;
        bool m_waitDisplay = false;
        bool m_waitSound = false;
        // Blocks executed before the next block of the file.
        std::deque<CScriptBlock> m_pendingBlocks;
        // The click wait was started by "wait" with input 1: no glyph.
        bool m_glyphSuppressed = false;
        WaitState m_state = WaitState::Running;
        WaitState m_previousState = WaitState::Running;
    };

    // The window and the input outlive the engine. The graphics context is
    // made for the window's client area when the window is open; see
    // GetGraphics. The sound plays on the process's audio output, which
    // outlives the engine; without one it plays silently in step with the
    // frames.
    CNavarel(CGameWindow& window, CInput& input, const CSystemSettings& settings, CSoundOutput* soundOutput = nullptr);
    CNavarel(const CNavarel&) = delete;
    CNavarel& operator=(const CNavarel&) = delete;
    ~CNavarel() override;

    const CCaret& GetCaret() const { return m_caret; }
    WaitState GetState() const { return m_caret.m_state; }
    // The scenario has ended; the application closes the window.
    bool IsEnded() const { return m_caret.m_state == WaitState::Ended; }
    // Skipping is allowed and command skip or control skip is on; the frame
    // loop stops pacing frames meanwhile.
    bool IsSkipping() const;
    // At a click wait or stop whose text is all shown, with no timed end,
    // no wait condition and nothing the engine runs by itself each frame
    // (automode, skipping, video, a text field, a Lua frame handler, the
    // debug channel or server): its frames change nothing until input
    // arrives.
    bool IsWaitingForInputOnly() const;
    bool IsCommandSkip() const;
    bool IsControlSkip() const;
    Charset GetCharset() const { return m_charset; }
    std::int32_t GetDebugMode() const { return m_debugMode; }
    std::int32_t GetDebugLevel() const { return m_debugLevel; }
    std::size_t GetCallDepth() const { return m_callStack.size(); }
    const std::deque<CCaret>& GetCallStack() const { return m_callStack; }
    // The frame time the current Update received, in milliseconds.
    std::uint32_t GetFrameTime() const { return m_frameTime; }
    // A block of a loaded file, or null.
    const CScriptBlock* FindBlock(std::string_view file, std::int32_t index);
    const CReadMarks& GetReadMarks() const { return m_readMarks; }
    const std::vector<std::string>& GetMacroFiles() const { return m_macroFiles; }
    CNavarelVariables& GetVariables() { return *m_variables; }
    CNavarelKeyConfig& GetKeyConfig() { return *m_keyConfig; }
    const CSaveData& GetSaveData() const { return *m_saveData; }
    CSaveData& GetSaveData() { return *m_saveData; }
    // Null when no drawing back end could be set up for the window (or the
    // window was not open when the engine was made).
    CGraphicContext* GetGraphics() { return m_graphics.get(); }
    // The tags the interpreter and its topics registered.
    const CTagTable& GetTagTable() const { return m_tagTable; }
    // Music, effects and voices.
    CSoundTags& GetSound() { return *m_soundTags; }
    const CSoundTags& GetSound() const { return *m_soundTags; }
    // The text topic: message layers, page records, glyph and backlog.
    CTextTags& GetText() { return *m_textTags; }
    // The player's modes: automode, skipping, hide mode, the backlog view,
    // the right-click menu and their event blocks.
    CModeTags& GetModes() { return *m_modeTags; }
    const CModeTags& GetModes() const { return *m_modeTags; }
    // The event actions of layers and keys.
    CEventTags& GetEvents() { return *m_eventTags; }
    const CEventTags& GetEvents() const { return *m_eventTags; }
    // Text fields, text input, sliders and boxes.
    CWidgetTags& GetWidgets() { return *m_widgetTags; }
    // Save slots, autosave and screenshots.
    CSaveTags& GetSaves() { return *m_saveTags; }
    // The block stepping runs next: the first pending block, else the block
    // at the position; null past the file's end.
    const CScriptBlock* PeekNextBlock();
    CDebugServer& GetDebugServer() { return *m_debugServer; }
    // The script position, then the call stack from the oldest entry, one
    // "file(line): " line each.
    std::string FormatTrace() const;

    // Starts (or restarts) the game: configuration, persistent records,
    // then the boot script. True when the boot script cannot be loaded.
    [[nodiscard]] bool Boot();
    // One frame at frame time now (milliseconds): the per-frame services,
    // the mode keys, then script blocks until a handler or a wait ends the
    // frame, or until the frame's time for stepping has run out (a script
    // that never waits). Returns the last step's result.
    bool Update(std::uint32_t now);
    // The closing step when the window goes away before the scenario ended:
    // with autosave on, the wait in progress is left, the pending blocks run
    // and "autosave.dat" is written; the persistent files are written in any
    // case.
    void CloseStep();

    // The interpreter's runs of a save slot's record (CNavarel_Slot.cpp):
    // skip allowed, key configuration, script position, debug settings,
    // event blocks and variables. Reading the variables empties the store
    // first: a slot's variables replace the running game's.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
    // A loaded slot takes the read marks, the "g." and "s." variables from
    // their own files and the boot system variables again.
    void ReloadPersistentRecords();
    // Loads the scripts a slot's position and call stack name, without
    // changing anything else; true, with a log line, when one of them
    // cannot be loaded, so the slot can be refused before it is applied.
    [[nodiscard]] bool LoadSlotScripts(CSerializer& archive);
    // Loads the script of every call-stack entry, oldest first, then that
    // of the position. True when one of them cannot be loaded.
    [[nodiscard]] bool LoadPositionScripts();
    // While frozen no wait state can be entered or left, so blocks replayed
    // by the save loader cannot start a wait. Thawing returns to the state
    // the position had; a wait a loaded game cannot end (one of another
    // subsystem, or a timed wait with nothing to wait for) becomes running.
    void Freeze();
    void Thaw();
    // Executes a block a record kept, with the restoring flag. Blocks that
    // no record holds and that would move the script position, end or
    // restart the game, or reach files, programs or the network are not
    // run, nor are names no tag has (they would call a macro): a damaged or
    // forged slot can only rebuild a scene. True when the block was not run.
    bool ReplayRecordedBlock(const CScriptBlock& block);

    // Loads a script into the script table unless it is there; name becomes
    // the name it is kept under (".iet" added when only that exists). True
    // when neither name can be read.
    [[nodiscard]] bool LoadScript(std::string& name);
    // Executes one block (the engine's own copy): trace, "$" evaluation,
    // then the tag handler, a macro call or nothing. True ends stepping for
    // this frame.
    bool ExecuteBlock(const CScriptBlock& block, Restoring restoring);
    // Moves the position to a label (empty: the file's start) of a file
    // (empty: the current one); every wait and pending block is dropped.
    // True on failure, the position then unchanged.
    bool Jump(std::string_view file, std::string_view label);
    // Jump that remembers the position on the call stack and opens a local
    // variable scope. True on failure.
    bool Call(std::string_view file, std::string_view label);
    // Back to the position of the last Call, wait state included. True when
    // the call stack is empty.
    bool Return();
    // Enters a wait state (nothing while frozen), remembering the previous
    // one. Entering a click wait or a stop while not skipping writes the
    // persistent files that changed; entering the end writes them too.
    void SetWaitState(WaitState state);
    // Sets the wait state (nothing while frozen) without any effect of
    // entering it; the previous state takes the current one.
    void SetStateDirectly(WaitState state);
    // Moves the position to another block; the rest of the position stays.
    void SetPosition(std::string file, std::int32_t index);
    // Returns to the previous state, then runs the event actions deferred
    // during the wait.
    void EndWait();
    // Runs an event action: a jump or call to its file and label, and/or a
    // tag named by its handler parameter queued before the next block. True
    // on failure (no name, or the jump or call failed).
    bool RunEventAction(CScriptBlock action);
    // An event that happened (a sound ended): its action runs at once while
    // the script runs or waits for a click, a stop or a time, else when the
    // wait in progress ends.
    void RunOrDeferEventAction(CScriptBlock action);
    // Appends a block to the pending blocks, run before the next block of
    // the file.
    void QueueBlock(CScriptBlock block) { m_caret.m_pendingBlocks.push_back(std::move(block)); }
    // Enters a timed wait (state 4) that ends at the frame time deadline.
    void StartTimedWait(std::uint32_t deadline);
    // Forgets the deadline of the wait in progress.
    void ClearWaitDeadline() { m_caret.m_deadline = 0; }
    // Removes the click-wait glyph and clears the glyph-suppressed flag.
    void RemoveGlyph();
    // Writes "saveg.dat" and "system.dat", each when its variables changed.
    void SaveChangedPersistentFiles();
    // Discards every loaded script and loads again the files of the call
    // stack and the current file; the position stays.
    void ReloadScripts();

    // Writes one line of the levelled log (printf-style, in the game's
    // charset; engine messages are given in UTF-8 and converted). The line
    // is indented by two blanks per call-stack entry.
    [[gnu::format(printf, 3, 4)]] void Log(int level, const char* format, ...);
    // A log line about a block of the current file: "file(line): " and the
    // formatted text.
    [[gnu::format(printf, 4, 5)]] void LogAt(int level, const CScriptBlock& block, const char* format, ...);
    // The "debug" tag's switch of the log.
    void SetDebug(std::int32_t mode, std::int32_t level)
    {
        m_debugMode = mode;
        m_debugLevel = level;
    }

private:
    // One loaded scenario: its blocks, its labels, and its read marks as
    // one flag per block, so stepping tests a block without searching the
    // read-mark set.
    struct CLoadedScript {
        // The block at the index as a value, made on first use and kept
        // while the scenario is loaded, so a block being executed or handed
        // out stays valid however execution goes on.
        const CScriptBlock& GetBlock(std::size_t index);

        CParsedScenario m_blocks;
        // Indexed by block; empty until the block is first used.
        std::vector<std::unique_ptr<CScriptBlock>> m_blockValues;
        CStringMap<std::int32_t> m_labels;
        std::vector<bool> m_read;
    };

    // The key role the interpreter asks the key configuration about; the
    // others belong to the player's modes.
    enum KeyRole : std::int32_t {
        AdvanceRole = 0,
    };
    // What a wait check decided: the frame ends, or stepping goes on.
    enum class WaitCheck { EndFrame, Resume };

    // Construction (CNavarel.cpp).
    void RegisterTags();
    void Register(
        std::string name, bool (CNavarel::*handler)(const CScriptBlock&, Restoring), CTagParameters parameters);
    // Names the owner of every run of a save slot's record.
    void RegisterSlotFields();
    void SetBootSystemVariables();
    // Reads "saveg.dat" and "system.dat"; the read flags of the loaded
    // scripts then follow the read marks read.
    void ReadPersistentFiles();
    void SyncReadFlags(const std::string& name, CLoadedScript& script);
    CLoadedScript* FindScript(std::string_view name);

    // The closing step's end of the wait in progress (CNavarel_Slot.cpp).
    void LeaveWaitForClosing();

    // Block execution (CNavarel_Execute.cpp).
    // Whether executing the block changes it: "$" values to evaluate, the
    // "print" tag turned into text, or the trace, which shows evaluations.
    bool NeedsPreparation(const CScriptBlock& block, Restoring restoring) const;
    void PrepareBlock(CScriptBlock& block, Restoring restoring);
    bool Dispatch(const CScriptBlock& block, Restoring restoring);
    void EvaluateParameter(std::string& value);
    bool CallMacro(const CScriptBlock& block);

    // The frame (CNavarel_Update.cpp).
    bool Step();
    bool StepRunning();
    WaitCheck CheckWait();
    // The player's keys at a click wait or a stop; nothing when none of
    // them started anything.
    std::optional<WaitCheck> CheckPlayerInput();
    void Resume();
    void ShowGlyph();
    // The line of the block stepping runs next; 0 past the file's end.
    int GetNextBlockLine();
    // The current file's script, looked up again only when the position
    // changes file.
    void RefreshCurrentScript();
    // Forgets the cache after the script table changed.
    void InvalidateCurrentScript();

    // Control flow (CNavarel_Flow.cpp).
    // A call or macro call with the call stack full: the runaway chain of
    // calls ends as a failed call does, reported, and the script goes on
    // after the outermost call. True when that happened.
    bool EndRunawayCalls(const CScriptBlock& block);
    void SkipForward(std::string_view open, std::string_view close);
    bool TagJump(const CScriptBlock& block, Restoring restoring);
    bool TagReturn(const CScriptBlock& block, Restoring restoring);
    bool TagExit(const CScriptBlock& block, Restoring restoring);
    bool TagStop(const CScriptBlock& block, Restoring restoring);
    bool TagClickWait(const CScriptBlock& block, Restoring restoring);
    bool TagWait(const CScriptBlock& block, Restoring restoring);
    bool TagIf(const CScriptBlock& block, Restoring restoring);
    bool TagElse(const CScriptBlock& block, Restoring restoring);
    bool TagEndIf(const CScriptBlock& block, Restoring restoring);
    bool TagLoop(const CScriptBlock& block, Restoring restoring);
    bool TagEndLoop(const CScriptBlock& block, Restoring restoring);
    bool TagMacroAdd(const CScriptBlock& block, Restoring restoring);
    bool TagMacroDel(const CScriptBlock& block, Restoring restoring);
    bool TagTag(const CScriptBlock& block, Restoring restoring);
    bool TagReset(const CScriptBlock& block, Restoring restoring);

    // The log (CNavarel_Log.cpp). The prefix is text of the game's charset.
    void LogArguments(int level, std::string_view prefix, const char* format, std::va_list arguments);
    void WriteLogLine(int level, std::string line);

    // Text of the game's charset as UTF-8, and UTF-8 engine text in the
    // game's charset.
    std::string ToUtf8(std::string_view text) const;
    std::string FromUtf8(std::string_view text) const;

    CGameWindow& m_window;
    CInput& m_input;
    CSystemSettings m_settings;
    std::unique_ptr<CInputPointer> m_pointer;
    std::unique_ptr<CGraphicContext> m_graphics;
    CTagTable m_tagTable;
    std::unique_ptr<CNavarelKeyConfig> m_keyConfig;
    std::unique_ptr<CNavarelVariables> m_variables;
    std::uint32_t m_frameTime = 0;
    Charset m_charset = Charset::ShiftJis;
    std::map<std::string, CLoadedScript, std::less<>> m_scripts;
    CReadMarks m_readMarks;
    std::unique_ptr<CSaveData> m_saveData;
    // The topics, each with its state and tag handlers.
    std::unique_ptr<CLayerTags> m_layerTags;
    std::unique_ptr<CWindowTags> m_windowTags;
    std::unique_ptr<CFileTags> m_fileTags;
    std::unique_ptr<CDebugTags> m_debugTags;
    std::unique_ptr<CVarTags> m_varTags;
    std::unique_ptr<CSoundTags> m_soundTags;
    std::unique_ptr<CTweenTags> m_tweenTags;
    std::unique_ptr<CTransitionTags> m_transitionTags;
    std::unique_ptr<CAnimationTags> m_animationTags;
    std::unique_ptr<CTextTags> m_textTags;
    std::unique_ptr<CLuaTags> m_luaTags;
    std::unique_ptr<CNavarelHttp> m_http;
    std::unique_ptr<CModeTags> m_modeTags;
    std::unique_ptr<CEventTags> m_eventTags;
    std::unique_ptr<CVideoTags> m_videoTags;
    std::unique_ptr<CWidgetTags> m_widgetTags;
    std::unique_ptr<CSaveTags> m_saveTags;
    std::unique_ptr<CDebugServer> m_debugServer;
    std::unique_ptr<CDecodeAhead> m_decodeAhead;
    std::vector<std::string> m_macroFiles;
    CCaret m_caret;
    std::deque<CCaret> m_callStack;
    std::deque<CScriptBlock> m_deferredEventActions;
    std::int32_t m_debugMode = 0;
    std::int32_t m_debugLevel = 0;
    // Cache of the current file's script; null when the file is not loaded.
    std::string m_currentScriptName;
    CLoadedScript* m_currentScript = nullptr;
    bool m_currentScriptValid = false;
    // Blocks stepped since the script last waited, counted while frames end
    // because stepping ran out of time; the report comes once per such run.
    std::size_t m_runawaySteps = 0;
    bool m_runawayReported = false;
};

}  // namespace navarel
