#pragma once

#include "ENGINE/TagHandler.h"
#include "ENGINE/TextRecords.h"
#include "SAVE/ISlotFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CGameWindow;
class CGraphicContext;
class CNavarel;
class CNavarelKeyConfig;
class CNavarelVariables;
class CSoundTags;
class CTagTable;
class CTextTags;

// The player's modes: automode (the click waits end by themselves), command
// skip (read text flies by until unread text), control skip (everything
// flies by while Ctrl is held), hide mode (the message windows go away until
// a key), the backlog view (past pages, paged by the player) and the
// right-click menu (a scenario file called from a click wait or a stop).
// It keeps the event blocks run when a mode switches and the tags that set
// the modes up: "automode", "skip", "hide", "rclick", "exec" and the
// "seton…"/"delon…" tags of the mode events. A save slot keeps its settings
// and event blocks in the runs of the record it owns.
class CModeTags : public ISlotFields {
public:
    // The event blocks run when a mode switches or the screen turns, in the
    // order saved in slots.
    enum class EventBlock : std::size_t {
        AutomodeIn,
        AutomodeOut,
        CommandSkipIn,
        CommandSkipOut,
        ControlSkipIn,
        ControlSkipOut,
        HideIn,
        HideOut,
        BacklogIn,
        BacklogOut,
        ScreenDirection,
        Count,
    };
    using CEventBlocks = std::array<CScriptBlock, static_cast<std::size_t>(EventBlock::Count)>;
    // Whether a mode may be switched on although the scenario disallowed it.
    enum class ModeSwitch { IfAllowed, Forced };
    // What a check of the player's input at a click wait or stop did: the
    // frame ends, or stepping goes on because the position moved.
    enum class InputResult { EndFrame, Continue };

    // The settings a save slot keeps, as the scenario's mode tags left them.
    struct CSettings {
        bool automodeAllowed = false;
        // Message layer id to its automode indicator.
        std::map<std::string, CIconInfo, std::less<>> automodeIndicators;
        bool skipAllowed = true;
        bool rightClickEnabled = false;
        std::string rightClickFile = "rclick.iet";
        bool inRightClickMenu = false;
        std::int32_t rightClickDepth = 0;
        bool stopAutomodeByClick = true;
        bool stopAutomodeByStop = true;
        std::vector<std::string> automodeSyncList;
        bool unreadSkipAllowed = false;
        bool hideAllowed = false;
        std::set<std::string, std::less<>> hideList;
    };

    // graphics is null when no drawing back end could be set up. Everything
    // given outlives the topic.
    CModeTags(CNavarel& engine, CNavarelKeyConfig& keys, CNavarelVariables& variables, CTextTags& text,
        CSoundTags& sound, CGraphicContext* graphics, CGameWindow& window);

    void RegisterTags(CTagTable& table);

    // Skipping is allowed and command skip or control skip is on.
    bool IsSkipping() const { return m_settings.skipAllowed && (m_commandSkip || m_controlSkip); }
    bool IsCommandSkip() const { return m_commandSkip; }
    bool IsControlSkip() const { return m_controlSkip; }
    bool IsAutomode() const { return m_automode; }
    const CSettings& GetSettings() const { return m_settings; }
    const CEventBlocks& GetEventBlocks() const { return m_eventBlocks; }
    // Automode waits at the end of a click wait while an effect of the
    // sync list still plays.
    bool IsSyncEffectPlaying() const;

    // A new game: every mode off and every setting at its default, except
    // that skipping unread text stays as it was; the event blocks emptied.
    void Reset();
    void SetEventBlock(EventBlock which, CScriptBlock block);
    // The runs of a save slot: automode allowed and the indicators, skip
    // allowed, the right-click menu, the automode options with skipping
    // unread text, hide mode, and the event blocks.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;

    // Switching on without force needs the mode to be allowed; switching to
    // the current state does nothing. Otherwise the status variable follows
    // and the mode's in or out event block runs; the result is the event
    // action's (true: nothing switched or no action ran).
    bool SetAutomode(bool on, ModeSwitch how);
    bool SetCommandSkip(bool on, ModeSwitch how);
    bool SetControlSkip(bool on, ModeSwitch how);
    // Disallowing switches the modes off.
    void SetAutomodeAllowed(bool allowed);
    void SetSkipAllowed(bool allowed);
    bool RunEventBlock(EventBlock which);

    // The start of every frame: the keys that stop automode and command
    // skip, and the held control skip key. True ends the frame.
    bool HandleModeKeys();
    // At a click wait or a stop: the right-click menu, hide mode, the
    // backlog and the automode and command skip keys. Nothing when none of
    // them started.
    std::optional<InputResult> CheckPlayerInput();
    // Every frame of hide mode and of the backlog view.
    void StepHidden();
    void StepBacklog();
    // Shows the message windows again after hide mode or closes the
    // backlog view, as the player's key would (before an autosave at the
    // window's closing); nothing in any other state.
    void LeaveHideOrBacklog();
    // Stepping reached a block it never ran before.
    void OnUnreadBlock();
    // "stop" was reached.
    void OnStop();
    // The engine called or returned; the right-click menu counts how deep it
    // is and ends when its scenario returns from the outermost call.
    void OnCall();
    void OnReturn();

private:
    bool TagAutomode(const CScriptBlock& block, Restoring restoring);
    bool TagSkip(const CScriptBlock& block, Restoring restoring);
    bool TagHide(const CScriptBlock& block, Restoring restoring);
    bool TagRightClick(const CScriptBlock& block, Restoring restoring);
    bool TagExec(const CScriptBlock& block, Restoring restoring);
    bool TagSetOnModeEvent(const CScriptBlock& block, Restoring restoring);
    bool TagDeleteOnModeEvent(const CScriptBlock& block, Restoring restoring);

    bool SwitchMode(bool& mode, bool on, bool allowed, ModeSwitch how, std::string_view statusVariable, EventBlock in,
        EventBlock out);
    // The current message layer's automode indicator shown or hidden.
    void ShowAutomodeIndicator(bool show);
    std::optional<InputResult> CheckRightClickMenu();
    void EnterHideMode();
    void LeaveHideMode();
    // False when the backlog has nothing to show.
    bool OpenBacklog();
    void CloseBacklog();

    CNavarel& m_engine;
    CNavarelKeyConfig& m_keys;
    CNavarelVariables& m_variables;
    CTextTags& m_text;
    CSoundTags& m_sound;
    CGraphicContext* m_graphics = nullptr;
    CGameWindow& m_window;
    CSettings m_settings;
    bool m_automode = false;
    bool m_commandSkip = false;
    bool m_controlSkip = false;
    // Served at the next click wait or stop ("exec").
    bool m_rightClickRequest = false;
    bool m_hideRequest = false;
    bool m_backlogRequest = false;
    CEventBlocks m_eventBlocks {};
};

}  // namespace navarel
