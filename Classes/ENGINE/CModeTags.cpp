/*
 * Keeps the player's modes (automode, command skip, control skip, hide mode, the backlog and the
 * right-click menu) and the script tags that configure them. The [automode], [skip], [hide] and
 * [rclick] tags write m_settings. [exec] either switches a mode directly or raises a request flag
 * that the next CheckPlayerInput or CheckRightClickMenu consumes and clears. The methods under the
 * frame heading turn key roles into mode changes, and StepHidden and StepBacklog drive the hide
 * and backlog waits until their own key ends them. Every mode switch goes through SwitchMode,
 * which sets a status variable and runs the block stored for entering or leaving that mode by the
 * seton…/delon… tags.
 */
#include "ENGINE/CModeTags.h"

#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "DISPLAY/CNavarelLayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CTextTags.h"
#include "FILE/CSerializer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "NavarelAssert.h"
#include "TEXT/CBackLog.h"
#include "VARIABLE/CNavarelVariables.h"

#include <algorithm>
#include <utility>

namespace navarel {

namespace {

// The key roles of the modes.
enum KeyRole : std::int32_t {
    // Role numbers asked of the key configuration through IsPressed and IsDown.
    RightClickRole = 1,
    LeaveRightClickRole = 2,
    HideRole = 3,
    ShowRole = 4,
    OpenBacklogRole = 5,
    CloseBacklogRole = 6,
    BacklogBackRole = 7,
    BacklogForwardRole = 8,
    AutomodeOnRole = 9,
    StopAutomodeRole = 10,
    StopAutomodeQuietlyRole = 11,
    CommandSkipOnRole = 12,
    StopCommandSkipRole = 13,
    ControlSkipRole = 14,
};

// The label CheckRightClickMenu jumps to in the right-click file when the menu is left.
constexpr std::string_view LeaveLabel = "leave";

// The fields of a save slot the modes own.
enum SlotKey : std::uint32_t {
    // CModeSlotDefaults writes the same numbers for the sections it also covers.
    AutomodeAllowedKey = 1,
    SkipAllowedKey = 2,
    RightClickEnabledKey = 6,
    InRightClickMenuKey = 7,
    RightClickDepthKey = 8,
    HideAllowedKey = 15,
    HideListKey = 16,
    AutomodeIndicatorsKey = 19,
    ScreenDirectionBlockKey = 33,
    AutomodeSyncListKey = 35,
    // The first ten event blocks are the fields from here on.
    FirstEventBlockKey = 40,
    RightClickFileKey = 51,
    StopAutomodeByClickKey = 57,
    StopAutomodeByStopKey = 58,
    UnreadSkipAllowedKey = 68,
};

// The field of an event block.
std::uint32_t EventBlockKey(std::size_t index)
{
    // The screen-direction block is stored under 33 and every other block under 40 plus its index,
    // e.g. index 3 goes to 43.
    return index == static_cast<std::size_t>(CModeTags::EventBlock::ScreenDirection)
        ? ScreenDirectionBlockKey
        : FirstEventBlockKey + static_cast<std::uint32_t>(index);
}

// The tag names of the mode event blocks after "seton" and "delon", in the
// order of the blocks.
constexpr std::array<std::string_view, static_cast<std::size_t>(CModeTags::EventBlock::Count)> EventNames {
    "automodein",
    "automodeout",
    "commandskipin",
    "commandskipout",
    "controlskipin",
    "controlskipout",
    "hidein",
    "hideout",
    "backlogin",
    "backlogout",
    "dirchg",
};

// A flag parameter: absent or any value but "0" is on.
bool IsOnUnlessZero(const CScriptBlock& block, std::string_view key)
{
    // So a bare tag turns the setting on, and only the exact value "0" turns it off; an empty
    // value also counts as on.
    const std::string* value = block.FindParam(key);
    return !value || *value != "0";
}

// The comma-separated items of a value; empty items are dropped.
std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // Trace for "a,,b": the comma at 1 gives "a", the empty piece between the commas is skipped,
    // and the last piece ends at the text size, giving "b". An empty text yields no items. The <=
    // lets a last piece without a trailing comma be taken.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            items.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// The event block of a "seton…" or "delon…" tag name.
std::optional<CModeTags::EventBlock> FindEventBlock(std::string_view tagName)
{
    // Both prefixes are five letters, so "setonhidein" leaves "hidein", found at index 6. The min
    // keeps a name shorter than five letters from throwing; it yields an empty event that matches
    // nothing.
    const std::string_view event = tagName.substr(std::min<std::size_t>(5, tagName.size()));
    for (std::size_t index = 0; index < EventNames.size(); ++index) {
        if (EventNames[index] == event)
            return static_cast<CModeTags::EventBlock>(index);
    }
    return std::nullopt;
}

}  // namespace

// graphics may be null; ShowAutomodeIndicator and TagExec check it before use.
CModeTags::CModeTags(CNavarel& engine, CNavarelKeyConfig& keys, CNavarelVariables& variables, CTextTags& text,
    CSoundTags& sound, CGraphicContext* graphics, CGameWindow& window)
    : m_engine(engine), m_keys(keys), m_variables(variables), m_text(text), m_sound(sound), m_graphics(graphics),
      m_window(window)
{
}

void CModeTags::RegisterTags(CTagTable& table)
{
    table.Register(
        "automode", *this, &CModeTags::TagAutomode, {"allow", "layer", "stopbyclick", "stopbystop", "syncse"});
    table.Register("skip", *this, &CModeTags::TagSkip, {"allow", "unread"});
    table.Register("hide", *this, &CModeTags::TagHide, {"allow", "window"});
    table.Register("rclick", *this, &CModeTags::TagRightClick, {"allow", "file"});
    table.Register("exec", *this, &CModeTags::TagExec, {"command"});
    // Two tags per event name, sharing one handler each; the handlers find the block again from
    // the tag's name with FindEventBlock. Only seton… tags accept the event action's parameters.
    for (const std::string_view event : EventNames) {
        table.Register(
            "seton" + std::string(event), *this, &CModeTags::TagSetOnModeEvent, CTagParameters::WithEventAction({}));
        table.Register("delon" + std::string(event), *this, &CModeTags::TagDeleteOnModeEvent, {});
    }
}

bool CModeTags::IsSyncEffectPlaying() const
{
    // One state is reused for each lookup. The result is true as soon as any effect named in the
    // syncse list exists and is playing, and false for an empty list.
    CSoundTags::CEffectState effect;
    for (const std::string& id : m_settings.automodeSyncList) {
        if (m_sound.FindEffect(id, effect) && effect.m_playing)
            return true;
    }
    return false;
}

void CModeTags::Reset()
{
    // Every setting returns to its default except unreadSkipAllowed, which is carried over. The
    // status variables set by SwitchMode are not touched here.
    const bool unreadSkipAllowed = m_settings.unreadSkipAllowed;
    m_settings = CSettings();
    m_settings.unreadSkipAllowed = unreadSkipAllowed;
    m_automode = false;
    m_commandSkip = false;
    m_controlSkip = false;
    m_rightClickRequest = false;
    m_hideRequest = false;
    m_backlogRequest = false;
    // Clears every seton… action, so no mode event runs until a script sets one again.
    m_eventBlocks.fill(CScriptBlock());
}

void CModeTags::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    // Each section writes a fixed group of fields, and ReadSlotFields reads the same groups, so a
    // new field belongs in both.
    switch (section) {
    case SlotSection::AutomodeIndicators:
        archive.Write(AutomodeAllowedKey, m_settings.automodeAllowed);
        archive.Write(AutomodeIndicatorsKey, m_settings.automodeIndicators);
        return;
    case SlotSection::SkipAllowed: archive.Write(SkipAllowedKey, m_settings.skipAllowed); return;
    case SlotSection::RightClick:
        archive.Write(RightClickEnabledKey, m_settings.rightClickEnabled);
        archive.Write(RightClickFileKey, m_settings.rightClickFile);
        archive.Write(InRightClickMenuKey, m_settings.inRightClickMenu);
        archive.Write(RightClickDepthKey, m_settings.rightClickDepth);
        return;
    case SlotSection::Automode:
        archive.Write(StopAutomodeByClickKey, m_settings.stopAutomodeByClick);
        archive.Write(StopAutomodeByStopKey, m_settings.stopAutomodeByStop);
        archive.Write(AutomodeSyncListKey, m_settings.automodeSyncList);
        archive.Write(UnreadSkipAllowedKey, m_settings.unreadSkipAllowed);
        return;
    case SlotSection::HideMode:
        archive.Write(HideAllowedKey, m_settings.hideAllowed);
        archive.Write(HideListKey, m_settings.hideList);
        return;
    case SlotSection::EventBlocks:
        // All blocks are written, empty ones included, each under EventBlockKey(index).
        for (std::size_t index = 0; index < m_eventBlocks.size(); ++index)
            archive.Write(EventBlockKey(index), m_eventBlocks[index]);
        return;
    default: NAVAREL_ASSERT(!"not a run of the modes");
    }
}

void CModeTags::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    // Fields go straight into m_settings without any mode switch, so a restored false for
    // skipAllowed or automodeAllowed does not stop a mode that is on.
    switch (section) {
    case SlotSection::AutomodeIndicators:
        archive.Read(AutomodeAllowedKey, m_settings.automodeAllowed);
        archive.Read(AutomodeIndicatorsKey, m_settings.automodeIndicators);
        return;
    case SlotSection::SkipAllowed: archive.Read(SkipAllowedKey, m_settings.skipAllowed); return;
    case SlotSection::RightClick:
        archive.Read(RightClickEnabledKey, m_settings.rightClickEnabled);
        archive.Read(RightClickFileKey, m_settings.rightClickFile);
        archive.Read(InRightClickMenuKey, m_settings.inRightClickMenu);
        archive.Read(RightClickDepthKey, m_settings.rightClickDepth);
        return;
    case SlotSection::Automode:
        archive.Read(StopAutomodeByClickKey, m_settings.stopAutomodeByClick);
        archive.Read(StopAutomodeByStopKey, m_settings.stopAutomodeByStop);
        archive.Read(AutomodeSyncListKey, m_settings.automodeSyncList);
        archive.Read(UnreadSkipAllowedKey, m_settings.unreadSkipAllowed);
        return;
    case SlotSection::HideMode:
        archive.Read(HideAllowedKey, m_settings.hideAllowed);
        archive.Read(HideListKey, m_settings.hideList);
        return;
    case SlotSection::EventBlocks:
        for (std::size_t index = 0; index < m_eventBlocks.size(); ++index)
            archive.Read(EventBlockKey(index), m_eventBlocks[index]);
        return;
    default: NAVAREL_ASSERT(!"not a run of the modes");
    }
}

void CModeTags::SetEventBlock(EventBlock which, CScriptBlock block)
{
    // which must be below EventBlock::Count, since its value is the index into m_eventBlocks.
    m_eventBlocks[static_cast<std::size_t>(which)] = std::move(block);
}

bool CModeTags::SetAutomode(bool on, ModeSwitch how)
{
    // Same guard as SwitchMode, repeated so the indicator and the wait deadline are touched only
    // when the mode really changes. E.g. asking for on while already on returns true at once.
    if (on == m_automode || (on && how == ModeSwitch::IfAllowed && !m_settings.automodeAllowed))
        return true;
    ShowAutomodeIndicator(on);
    // Leaving automode during a click wait clears that wait's deadline.
    if (!on && m_engine.GetState() == CNavarel::WaitState::ClickWait)
        m_engine.ClearWaitDeadline();
    return SwitchMode(m_automode, on, m_settings.automodeAllowed, how, "s.status.automode", EventBlock::AutomodeIn,
        EventBlock::AutomodeOut);
}

bool CModeTags::SetCommandSkip(bool on, ModeSwitch how)
{
    return SwitchMode(m_commandSkip, on, m_settings.skipAllowed, how, "s.status.commandskip", EventBlock::CommandSkipIn,
        EventBlock::CommandSkipOut);
}

bool CModeTags::SetControlSkip(bool on, ModeSwitch how)
{
    return SwitchMode(m_controlSkip, on, m_settings.skipAllowed, how, "s.status.controlskip", EventBlock::ControlSkipIn,
        EventBlock::ControlSkipOut);
}

bool CModeTags::SwitchMode(
    bool& mode, bool on, bool allowed, ModeSwitch how, std::string_view statusVariable, EventBlock in, EventBlock out)
{
    // Nothing changes when the mode already has the asked state, or when turning on with IfAllowed
    // while not allowed; both return true. Forced ignores allowed, and turning off is never
    // blocked.
    if (on == mode || (on && how == ModeSwitch::IfAllowed && !allowed))
        return true;
    mode = on;
    // The status variable becomes 1 or 0 before the in or out block runs, so that block already
    // sees the new value.
    m_variables.SetInt(statusVariable, on ? 1 : 0);
    // The result is whatever the engine's RunEventAction returns for the stored block.
    return RunEventBlock(on ? in : out);
}

void CModeTags::SetAutomodeAllowed(bool allowed)
{
    m_settings.automodeAllowed = allowed;
    // Withdrawing permission also ends automode if it is on; granting it does not start it.
    if (!allowed)
        SetAutomode(false, ModeSwitch::IfAllowed);
}

void CModeTags::SetSkipAllowed(bool allowed)
{
    m_settings.skipAllowed = allowed;
    // Both skip modes share skipAllowed, so withdrawing it ends both.
    if (!allowed) {
        SetCommandSkip(false, ModeSwitch::IfAllowed);
        SetControlSkip(false, ModeSwitch::IfAllowed);
    }
}

bool CModeTags::RunEventBlock(EventBlock which)
{
    return m_engine.RunEventAction(m_eventBlocks[static_cast<std::size_t>(which)]);
}

void CModeTags::ShowAutomodeIndicator(bool show)
{
    // Indicators are kept per current text id, as [automode] records them.
    const auto indicator = m_settings.automodeIndicators.find(m_text.GetCurrentId());
    // Nothing to do without graphics, without an entry for this id, or without a layer id.
    if (!m_graphics || indicator == m_settings.automodeIndicators.end() || indicator->second.layerId.empty())
        return;
    // Showing needs the entry's show flag; hiding happens whenever a layer id is set.
    if (show && !indicator->second.show)
        return;
    std::shared_ptr<CNavarelLayer> node;
    // A false result from FindLayer is taken as found, and node is then made visible or hidden.
    if (!m_graphics->GetRoot()->FindLayer(indicator->second.layerId, node))
        node->SetVisible(show);
}

// ---- The frame ----

bool CModeTags::HandleModeKeys()
{
    // [automode stopbyclick] picks the role: StopAutomodeRole when on, StopAutomodeQuietlyRole
    // otherwise. The method returns true only when a key ended automode or command skip.
    if (m_automode && m_keys.IsPressed(m_settings.stopAutomodeByClick ? StopAutomodeRole : StopAutomodeQuietlyRole)) {
        SetAutomode(false, ModeSwitch::IfAllowed);
        return true;
    }
    if (m_commandSkip && m_keys.IsPressed(StopCommandSkipRole)) {
        SetCommandSkip(false, ModeSwitch::IfAllowed);
        return true;
    }
    // Control skip follows whether ControlSkipRole is held each time this line is reached. With
    // IfAllowed it cannot turn on while skipping is disallowed, but releasing the key always turns
    // it off.
    SetControlSkip(m_keys.IsDown(ControlSkipRole), ModeSwitch::IfAllowed);
    return false;
}

std::optional<CModeTags::InputResult> CModeTags::CheckPlayerInput()
{
    // The right-click menu is checked first, and any result from it ends the check.
    if (const std::optional<InputResult> menu = CheckRightClickMenu())
        return menu;
    // Hide and backlog are not offered while the right-click menu is open, and hide wins when both
    // are asked in one frame.
    if (!m_settings.inRightClickMenu) {
        if (m_hideRequest || (m_settings.hideAllowed && m_keys.IsPressed(HideRole))) {
            m_hideRequest = false;
            EnterHideMode();
            return InputResult::EndFrame;
        }
        if (m_backlogRequest || (m_text.IsBacklogAllowed() && m_keys.IsPressed(OpenBacklogRole))) {
            // The request is cleared even when OpenBacklog fails; the automode and command-skip
            // keys are then still checked.
            m_backlogRequest = false;
            if (OpenBacklog())
                return InputResult::EndFrame;
        }
    }
    // These return EndFrame even when the mode is not allowed and nothing changes.
    if (m_keys.IsPressed(AutomodeOnRole)) {
        SetAutomode(true, ModeSwitch::IfAllowed);
        return InputResult::EndFrame;
    }
    if (m_keys.IsPressed(CommandSkipOnRole)) {
        SetCommandSkip(true, ModeSwitch::IfAllowed);
        return InputResult::EndFrame;
    }
    return std::nullopt;
}

std::optional<CModeTags::InputResult> CModeTags::CheckRightClickMenu()
{
    if (m_settings.inRightClickMenu) {
        // Inside the menu, only an [exec command=rclick] request or the leave role does anything.
        if (!m_rightClickRequest && !m_keys.IsPressed(LeaveRightClickRole))
            return std::nullopt;
        m_rightClickRequest = false;
        // Back in the menu's own file first, whatever the menu called.
        for (std::int32_t depth = m_settings.rightClickDepth; depth > 0; --depth)
            (void)m_engine.Return();
        // After one Return per counted depth, e.g. two for rightClickDepth 2, the jump goes to the
        // menu file's leave label. A failing jump logs and ends the frame; a working one continues
        // it.
        if (m_engine.Jump(m_settings.rightClickFile, LeaveLabel)) {
            m_engine.Log(CNavarel::LogError, "%s: the right-click menu has no label \"%s\" to leave it through",
                m_settings.rightClickFile.c_str(), std::string(LeaveLabel).c_str());
            return InputResult::EndFrame;
        }
        return InputResult::Continue;
    }
    // Outside the menu, a request or, when enabled, the right-click role opens it; either way the
    // request is used up.
    if (!m_rightClickRequest && !(m_settings.rightClickEnabled && m_keys.IsPressed(RightClickRole)))
        return std::nullopt;
    m_rightClickRequest = false;
    // No menu is opened while the caret is already in the menu file.
    if (m_engine.GetCaret().m_file == m_settings.rightClickFile)
        return std::nullopt;
    // A true Call result is handled as failure: logged, frame ended, menu state unchanged.
    if (m_engine.Call(m_settings.rightClickFile, {})) {
        m_engine.Log(CNavarel::LogError, "%s: the right-click menu cannot be read", m_settings.rightClickFile.c_str());
        return InputResult::EndFrame;
    }
    // Depth starts at 0 here, and OnCall and OnReturn count from it.
    m_settings.inRightClickMenu = true;
    m_settings.rightClickDepth = 0;
    return InputResult::Continue;
}

void CModeTags::EnterHideMode()
{
    // The wait state becomes Hidden, the current text layer and every listed layer go away, and
    // the glyph is removed; LeaveHideMode undoes these.
    m_engine.SetWaitState(CNavarel::WaitState::Hidden);
    m_text.HideCurrentLayer();
    for (const std::string& id : m_settings.hideList)
        m_text.FadeOutLayer(id);
    m_engine.RemoveGlyph();
}

void CModeTags::LeaveHideMode()
{
    // Ends the Hidden wait, then brings back the listed layers and the current text layer.
    m_engine.EndWait();
    for (const std::string& id : m_settings.hideList)
        m_text.FadeInLayer(id);
    m_text.ShowCurrentLayer();
}

void CModeTags::StepHidden()
{
    if (m_keys.IsPressed(ShowRole))
        LeaveHideMode();
}

bool CModeTags::OpenBacklog()
{
    CBackLog& backlog = m_text.GetBackLog();
    // A true result from Show is a failure. The backlog stays closed, and false lets
    // CheckPlayerInput go on checking keys.
    if (backlog.Show(m_text.FindLayer(m_text.GetBacklogLayerId())))
        return false;
    m_engine.SetWaitState(CNavarel::WaitState::Backlog);
    for (const std::string& id : m_text.GetBacklogHideSet())
        m_text.FadeOutLayer(id);
    m_text.HideCurrentLayer();
    m_engine.RemoveGlyph();
    // The backlog layer for the current text id fades in only when it is marked to show and has a
    // layer id.
    const CIconInfo* layer = m_text.FindBacklogLayer(m_text.GetCurrentId());
    if (layer && layer->show && !layer->layerId.empty())
        m_text.FadeInLayer(layer->layerId);
    return true;
}

void CModeTags::CloseBacklog()
{
    // Undoes OpenBacklog step by step, ending with the backlog's own Close.
    m_engine.EndWait();
    for (const std::string& id : m_text.GetBacklogHideSet())
        m_text.FadeInLayer(id);
    m_text.ShowCurrentLayer();
    const CIconInfo* layer = m_text.FindBacklogLayer(m_text.GetCurrentId());
    if (layer && layer->show && !layer->layerId.empty())
        m_text.FadeOutLayer(layer->layerId);
    m_text.GetBackLog().Close();
}

void CModeTags::StepBacklog()
{
    if (m_keys.IsPressed(CloseBacklogRole)) {
        CloseBacklog();
        return;
    }
    // Both roles are asked, so a wheel notch bound to either is used up.
    const bool back = m_keys.IsPressed(BacklogBackRole);
    const bool forward = m_keys.IsPressed(BacklogForwardRole);
    // A true result from Scroll closes the backlog, as the close role does.
    if (m_text.GetBackLog().Scroll(back, forward))
        CloseBacklog();
}

void CModeTags::LeaveHideOrBacklog()
{
    // In any other state it does nothing.
    if (m_engine.GetState() == CNavarel::WaitState::Hidden)
        LeaveHideMode();
    else if (m_engine.GetState() == CNavarel::WaitState::Backlog)
        CloseBacklog();
}

void CModeTags::OnUnreadBlock()
{
    // Reaching an unread block ends command skip unless [skip unread] allowed skipping unread
    // text.
    if (m_commandSkip && !m_settings.unreadSkipAllowed)
        SetCommandSkip(false, ModeSwitch::IfAllowed);
}

void CModeTags::OnStop()
{
    // [automode stopbystop] decides whether a stop ends automode.
    if (m_settings.stopAutomodeByStop)
        SetAutomode(false, ModeSwitch::IfAllowed);
}

void CModeTags::OnCall()
{
    // Every call made while in the menu adds one to the depth.
    if (m_settings.inRightClickMenu)
        ++m_settings.rightClickDepth;
}

void CModeTags::OnReturn()
{
    if (!m_settings.inRightClickMenu)
        return;
    // Trace: the menu calls a file (depth 1) and that file returns (0). Then the menu file itself
    // returns, which leaves the menu and saves the changed persistent files.
    if (m_settings.rightClickDepth > 0) {
        --m_settings.rightClickDepth;
        return;
    }
    m_settings.inRightClickMenu = false;
    m_engine.SaveChangedPersistentFiles();
}

// ---- Tags ----

bool CModeTags::TagAutomode(const CScriptBlock& block, Restoring)
{
    // operator[] creates the entry for the current text id if there is none. With layer it shows
    // that layer; without it the entry is reset to its default.
    CIconInfo& indicator = m_settings.automodeIndicators[m_text.GetCurrentId()];
    if (const std::string* layer = block.FindParam("layer")) {
        indicator.show = true;
        indicator.layerId = *layer;
    } else {
        indicator = CIconInfo();
    }
    // These parameters change their setting only when given, while allow is always applied and
    // defaults to on.
    if (const std::string* stopByClick = block.FindParam("stopbyclick"))
        m_settings.stopAutomodeByClick = *stopByClick != "0";
    if (const std::string* stopByStop = block.FindParam("stopbystop"))
        m_settings.stopAutomodeByStop = *stopByStop != "0";
    if (const std::string* syncList = block.FindParam("syncse"))
        m_settings.automodeSyncList = SplitList(*syncList);
    SetAutomodeAllowed(IsOnUnlessZero(block, "allow"));
    return false;
}

bool CModeTags::TagSkip(const CScriptBlock& block, Restoring)
{
    // unread changes only when given; allow defaults to on, and turning it off stops both skip
    // modes.
    if (const std::string* unread = block.FindParam("unread"))
        m_settings.unreadSkipAllowed = *unread != "0";
    SetSkipAllowed(IsOnUnlessZero(block, "allow"));
    return false;
}

bool CModeTags::TagHide(const CScriptBlock& block, Restoring)
{
    m_settings.hideAllowed = IsOnUnlessZero(block, "allow");
    // window replaces the whole hide list, and duplicates collapse in the set, e.g. "a,b,a" gives
    // {a, b}.
    if (const std::string* window = block.FindParam("window")) {
        const std::vector<std::string> ids = SplitList(*window);
        m_settings.hideList = {ids.begin(), ids.end()};
    }
    return false;
}

bool CModeTags::TagRightClick(const CScriptBlock& block, Restoring)
{
    m_settings.rightClickEnabled = IsOnUnlessZero(block, "allow");
    // Without file, the earlier menu file stays.
    if (const std::string* file = block.FindParam("file"))
        m_settings.rightClickFile = *file;
    return false;
}

bool CModeTags::TagExec(const CScriptBlock& block, Restoring)
{
    const std::string* command = block.FindParam("command");
    if (!command) {
        m_engine.LogAt(CNavarel::LogError, block, "[exec] needs a command");
        return true;
    }
    // rclick, hide and backlog only raise a flag; CheckRightClickMenu and CheckPlayerInput act on
    // it and clear it.
    bool* request = nullptr;
    if (*command == "rclick")
        request = &m_rightClickRequest;
    else if (*command == "hide")
        request = &m_hideRequest;
    else if (*command == "backlog")
        request = &m_backlogRequest;
    if (request) {
        *request = true;
        // The script pauses until the next frame; the request waits for the
        // next click wait or stop.
        m_engine.StartTimedWait(m_engine.GetFrameTime());
    } else if (*command == "automode") {
        // Forced turns automode on even when automode is not allowed.
        SetAutomode(true, ModeSwitch::Forced);
    } else if (*command == "skip") {
        // Toggles command skip, again ignoring skipAllowed.
        SetCommandSkip(!m_commandSkip, ModeSwitch::Forced);
    } else if (*command == "fullscreen") {
        // Only the accelerated back ends can fill a screen of another size.
        if (m_graphics && !m_graphics->IsForceSoftware()) {
            m_window.ToggleFullScreen();
            m_graphics->Refit();
        }
    } else {
        m_engine.LogAt(CNavarel::LogError, block, "[exec command=\"%s\"] is no command of exec", command->c_str());
    }
    // Returns true on every path, unlike the other tags of this file, which return false.
    return true;
}

bool CModeTags::TagSetOnModeEvent(const CScriptBlock& block, Restoring)
{
    const std::optional<EventBlock> which = FindEventBlock(block.GetName());
    // A name outside EventNames stores nothing.
    if (!which)
        return false;
    CScriptBlock action = block;
    // A label without a file is one of the file that registered the action.
    if (action.FindParam("label") && !action.FindParam("file"))
        action.SetParam("file", m_engine.GetCaret().m_file);
    // Stores the whole tag block, its action parameters included, replacing any earlier one.
    SetEventBlock(*which, std::move(action));
    return false;
}

bool CModeTags::TagDeleteOnModeEvent(const CScriptBlock& block, Restoring)
{
    // An empty block takes the place of the action.
    if (const std::optional<EventBlock> which = FindEventBlock(block.GetName()))
        SetEventBlock(*which, CScriptBlock());
    return false;
}

}  // namespace navarel
