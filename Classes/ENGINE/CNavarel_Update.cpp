#include "ENGINE/CNavarel.h"

#include "APPLICATION/CInput.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "ENGINE/CLuaTags.h"
#include "ENGINE/CSaveTags.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/CTransitionTags.h"
#include "ENGINE/CDebugServer.h"
#include "ENGINE/CDebugTags.h"
#include "GRAPHICS/CGraphicContext.h"
#include "PLATFORM/VirtualKeys.h"
#include "VARIABLE/CNavarelVariables.h"

#include <chrono>

namespace navarel {

namespace {

// The key that reloads the scripts at a click wait or stop in debug mode.
constexpr int DebugReloadKey = platform::vk::F5;

// A frame steps blocks for at most this long: a script that loops without
// ever waiting then still lets input, window events and drawing happen, and
// goes on at the same block in the next frame. A frame of a real game steps
// for well under a millisecond.
constexpr std::chrono::milliseconds SteppingBudget {8};
// Reading the clock per block would cost more than most blocks.
constexpr std::size_t BlocksBetweenClockReadings = 256;

}  // namespace

bool CNavarel::Update(std::uint32_t now)
{
    m_frameTime = now;
    // The frame's services run first, in this order, each added here as its
    // subsystem joins: the deferred actions of text input; the graphics
    // context's update of the layer tree, then the sound managers; the debug
    // channel and debug server; the click and rollover latches and the
    // volume variables; the Lua frame handler. Then the mode keys and the
    // stepping loop.
    if (m_graphics)
        m_graphics->Update();
    m_soundTags->Update(now);
    m_debugTags->GetChannel().SendFrame();
    m_debugServer->Poll();
    m_luaTags->OnEnterFrame();

    if (HandleModeKeys())
        return true;

    const auto steppingStart = std::chrono::steady_clock::now();
    std::size_t steps = 0;
    bool result = false;
    do {
        result = Step();
        if (m_caret.m_state == WaitState::Ended)
            return result;
        ++steps;
        if (!result && steps % BlocksBetweenClockReadings == 0 &&
            std::chrono::steady_clock::now() - steppingStart >= SteppingBudget) {
            m_runawaySteps += steps;
            if (!m_runawayReported) {
                m_runawayReported = true;
                Log(LogWarning, "%s(%d): the script ran %zu blocks without waiting", m_caret.m_file.c_str(),
                    GetNextBlockLine(), m_runawaySteps);
            }
            return true;
        }
    } while (!result);
    m_runawaySteps = 0;
    m_runawayReported = false;
    return result;
}

int CNavarel::GetNextBlockLine()
{
    RefreshCurrentScript();
    if (!m_currentScript || m_caret.m_index < 0 ||
        static_cast<std::size_t>(m_caret.m_index) >= m_currentScript->m_blocks.size())
        return 0;
    return m_currentScript->m_blocks[static_cast<std::size_t>(m_caret.m_index)].GetLine();
}

bool CNavarel::HandleModeKeys()
{
    // Automode's stop keys are checked first here once automode exists.
    if (m_commandSkip && m_keyConfig->IsPressed(StopCommandSkipRole)) {
        SetCommandSkip(false, ModeSwitch::IfAllowed);
        return true;
    }
    SetControlSkip(m_keyConfig->IsDown(ControlSkipRole), ModeSwitch::IfAllowed);
    return false;
}

bool CNavarel::Step()
{
    switch (m_caret.m_state) {
    case WaitState::Running: return StepRunning();
    case WaitState::ClickWait:
    case WaitState::Stopped:
    case WaitState::TimedWait: return CheckWait() == WaitCheck::EndFrame;
    case WaitState::Transition:
        // A click or skipping ends the transition at once; its end ends the
        // wait.
        if (!m_keyConfig->IsPressed(AdvanceRole) && !IsSkipping())
            return true;
        m_transitionTags->FinishTransition();
        m_variables->SetInt("s.clickskip", 1);
        return false;
    // Each of these waits is entered and ended by the subsystem that owns
    // it (hide mode, backlog, video, HTTP, dialogs, the save loader);
    // meanwhile the frame ends.
    case WaitState::Hidden:
    case WaitState::Backlog:
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog:
    case WaitState::Frozen:
    case WaitState::Ended: return true;
    }
    return true;
}

bool CNavarel::StepRunning()
{
    if (!m_caret.m_pendingBlocks.empty()) {
        CScriptBlock block = std::move(m_caret.m_pendingBlocks.front());
        m_caret.m_pendingBlocks.pop_front();
        return ExecuteBlock(block, Restoring::No);
    }

    RefreshCurrentScript();
    if (!m_currentScript || m_caret.m_index < 0 ||
        static_cast<std::size_t>(m_caret.m_index) >= m_currentScript->m_blocks.size()) {
        if (Return()) {
            SetWaitState(WaitState::Ended);
            return true;
        }
        return false;
    }

    const auto index = static_cast<std::size_t>(m_caret.m_index++);
    if (!m_currentScript->m_read[index]) {
        m_currentScript->m_read[index] = true;
        m_readMarks[m_currentScriptName].insert(static_cast<std::int32_t>(index));
        // Reaching a block never executed before ends command skip.
        if (m_commandSkip)
            SetCommandSkip(false, ModeSwitch::IfAllowed);
    }
    return ExecuteBlock(m_currentScript->m_blocks[index], Restoring::No);
}

CNavarel::WaitCheck CNavarel::CheckWait()
{
    const WaitState state = m_caret.m_state;
    if ((state == WaitState::ClickWait || state == WaitState::Stopped) && CheckPlayerInput() == WaitCheck::EndFrame)
        return WaitCheck::EndFrame;

    if (state == WaitState::ClickWait) {
        if (m_keyConfig->IsPressed(AdvanceRole) || IsSkipping()) {
            // A click while the text still appears shows it all; the next
            // one ends the wait. The wait conditions keep their values.
            if (m_textTags->IsTextShown()) {
                m_caret.m_deadline = 0;
                RemoveGlyph();
                SetWaitState(WaitState::Running);
                return WaitCheck::Resume;
            }
            m_textTags->FinishText();
            m_variables->SetInt("s.clickskip", 1);
        }
        // The automode deadline is set here too once automode exists.
        if (m_textTags->IsTextShown() && !m_caret.m_glyphSuppressed)
            ShowGlyph();
    }

    if (m_caret.m_deadline != 0 && static_cast<std::int32_t>(m_frameTime - m_caret.m_deadline) >= 0) {
        Resume();
        return WaitCheck::Resume;
    }

    // Only the first condition that is set counts.
    bool met = false;
    if (m_caret.m_waitText)
        met = m_textTags->IsTextShown();
    else if (m_caret.m_waitDisplay)
        met = m_textTags->IsDisplayDone();
    else
        met = m_caret.m_waitSound && !m_soundTags->IsAwaitedEffectPlaying();
    if (met) {
        Resume();
        return WaitCheck::Resume;
    }
    return WaitCheck::EndFrame;
}

CNavarel::WaitCheck CNavarel::CheckPlayerInput()
{
    // Key-press events, the screen direction event, the right-click menu,
    // hide mode, the backlog and the automode key are checked here, in this
    // order, once they exist.
    if (m_keyConfig->IsPressed(CommandSkipOnRole)) {
        SetCommandSkip(true, ModeSwitch::IfAllowed);
        return WaitCheck::EndFrame;
    }
    if (m_debugMode != 0 && m_input.IsPressed(DebugReloadKey)) {
        ReloadScripts();
        return WaitCheck::EndFrame;
    }
    return WaitCheck::Resume;
}

void CNavarel::Resume()
{
    m_caret.m_deadline = 0;
    m_caret.m_waitText = false;
    m_caret.m_waitDisplay = false;
    m_caret.m_waitSound = false;
    RemoveGlyph();
    SetWaitState(WaitState::Running);
}

void CNavarel::RemoveGlyph()
{
    m_caret.m_glyphSuppressed = false;
    m_textTags->RemoveGlyph();
}

void CNavarel::ShowGlyph()
{
    const CScriptBlock* next = PeekNextBlock();
    m_textTags->ShowGlyph(next && next->GetType() == CScriptBlock::Type::Tag && next->GetName() == "rp");
}

const CScriptBlock* CNavarel::PeekNextBlock()
{
    if (!m_caret.m_pendingBlocks.empty())
        return &m_caret.m_pendingBlocks.front();
    RefreshCurrentScript();
    if (!m_currentScript || m_caret.m_index < 0 ||
        static_cast<std::size_t>(m_caret.m_index) >= m_currentScript->m_blocks.size())
        return nullptr;
    return &m_currentScript->m_blocks[static_cast<std::size_t>(m_caret.m_index)];
}

void CNavarel::RefreshCurrentScript()
{
    if (m_currentScriptValid && m_currentScriptName == m_caret.m_file)
        return;
    m_currentScriptName = m_caret.m_file;
    m_currentScript = FindScript(m_currentScriptName);
    m_currentScriptValid = true;
}

void CNavarel::InvalidateCurrentScript()
{
    m_currentScriptValid = false;
    m_currentScript = nullptr;
}

void CNavarel::SetWaitState(WaitState state)
{
    if (m_caret.m_state == WaitState::Frozen)
        return;
    m_caret.m_previousState = m_caret.m_state;
    m_caret.m_state = state;
    switch (state) {
    case WaitState::ClickWait:
    case WaitState::Stopped:
        if (!IsSkipping()) {
            m_saveData->SaveGlobal(CSaveData::Write::IfChanged);
            m_saveTags->AutosaveAtWait();
        }
        break;
    case WaitState::Ended: m_saveData->SaveGlobal(CSaveData::Write::Always); break;
    case WaitState::Hidden: RunEventBlock(EventBlock::HideIn); break;
    case WaitState::Backlog: RunEventBlock(EventBlock::BacklogIn); break;
    case WaitState::Running:
    case WaitState::Transition:
    case WaitState::TimedWait:
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog:
    case WaitState::Frozen: break;
    }
    m_luaTags->OnWaitStateChanged(
        static_cast<std::int32_t>(m_caret.m_previousState), static_cast<std::int32_t>(m_caret.m_state));
}

void CNavarel::SetStateDirectly(WaitState state)
{
    if (m_caret.m_state == WaitState::Frozen)
        return;
    m_caret.m_previousState = m_caret.m_state;
    m_caret.m_state = state;
}

void CNavarel::SetPosition(std::string file, std::int32_t index)
{
    m_caret.m_file = std::move(file);
    m_caret.m_index = index;
}

void CNavarel::EndWait()
{
    const WaitState ended = m_caret.m_state;
    if (ended == WaitState::Frozen)
        return;
    m_caret.m_state = m_caret.m_previousState;
    m_caret.m_previousState = ended;
    std::deque<CScriptBlock> actions = std::move(m_deferredEventActions);
    m_deferredEventActions.clear();
    for (CScriptBlock& action : actions)
        RunEventAction(std::move(action));
    if (ended == WaitState::Hidden)
        RunEventBlock(EventBlock::HideOut);
    else if (ended == WaitState::Backlog)
        RunEventBlock(EventBlock::BacklogOut);
}

bool CNavarel::RunEventAction(CScriptBlock action)
{
    if (action.GetName().empty())
        return true;
    const std::string* file = action.FindParam("file");
    const std::string* label = action.FindParam("label");
    if (file || label) {
        const std::string* call = action.FindParam("call");
        const std::string_view fileName = file ? std::string_view(*file) : std::string_view();
        const std::string_view labelName = label ? std::string_view(*label) : std::string_view();
        const bool failed = call && *call != "0" ? Call(fileName, labelName) : Jump(fileName, labelName);
        if (failed)
            return true;
    }
    if (const std::string* handler = action.FindParam("handler")) {
        action.SetName(*handler);
        m_caret.m_pendingBlocks.push_back(std::move(action));
    }
    return false;
}

void CNavarel::RunOrDeferEventAction(CScriptBlock action)
{
    switch (m_caret.m_state) {
    case WaitState::Running:
    case WaitState::ClickWait:
    case WaitState::Stopped:
    case WaitState::TimedWait: RunEventAction(std::move(action)); return;
    case WaitState::Transition:
    case WaitState::Hidden:
    case WaitState::Backlog:
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog:
    case WaitState::Frozen:
    case WaitState::Ended: m_deferredEventActions.push_back(std::move(action)); return;
    }
}

bool CNavarel::RunEventBlock(EventBlock which)
{
    return RunEventAction(m_eventBlocks[static_cast<std::size_t>(which)]);
}

bool CNavarel::SetCommandSkip(bool on, ModeSwitch how)
{
    return SwitchSkipMode(
        m_commandSkip, on, how, "s.status.commandskip", EventBlock::CommandSkipIn, EventBlock::CommandSkipOut);
}

bool CNavarel::SetControlSkip(bool on, ModeSwitch how)
{
    return SwitchSkipMode(
        m_controlSkip, on, how, "s.status.controlskip", EventBlock::ControlSkipIn, EventBlock::ControlSkipOut);
}

bool CNavarel::SwitchSkipMode(
    bool& mode, bool on, ModeSwitch how, std::string_view statusVariable, EventBlock in, EventBlock out)
{
    if ((on && how == ModeSwitch::IfAllowed && !m_skipAllowed) || on == mode)
        return true;
    mode = on;
    m_variables->SetInt(statusVariable, on ? 1 : 0);
    return RunEventBlock(on ? in : out);
}

}  // namespace navarel
