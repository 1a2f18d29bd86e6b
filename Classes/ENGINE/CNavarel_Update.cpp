#include "ENGINE/CNavarel.h"

#include "APPLICATION/CInput.h"
#include "APPLICATION/CNavarelKeyConfig.h"
#include "ENGINE/CDebugServer.h"
#include "ENGINE/CDebugTags.h"
#include "ENGINE/CDecodeAhead.h"
#include "ENGINE/CEventTags.h"
#include "ENGINE/CLuaTags.h"
#include "ENGINE/CModeTags.h"
#include "ENGINE/CNavarelHttp.h"
#include "ENGINE/CSaveTags.h"
#include "ENGINE/CSoundTags.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/CTransitionTags.h"
#include "ENGINE/CVideoTags.h"
#include "ENGINE/CWidgetTags.h"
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
    m_eventTags->BeginFrame();
    // The frame's services run first, in this order, each added here as its
    // subsystem joins: the deferred actions of text input; the graphics
    // context's update of the layer tree, then the sound managers; the debug
    // channel and debug server; the click and rollover latches and the
    // volume variables; the Lua frame handler. Then the mode keys and the
    // stepping loop.
    m_widgetTags->Update();
    if (m_graphics)
        m_graphics->Update();
    m_decodeAhead->Update();
    m_soundTags->Update(now);
    m_videoTags->Update(now);
    m_debugTags->GetChannel().SendFrame();
    m_debugServer->Poll();
    m_luaTags->OnEnterFrame();

    if (m_modeTags->HandleModeKeys())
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

bool CNavarel::IsWaitingForInputOnly() const
{
    const bool waiting = m_caret.m_state == WaitState::ClickWait || m_caret.m_state == WaitState::Stopped;
    const bool conditionsSet = m_caret.m_deadline != 0 || m_caret.m_waitText || m_caret.m_waitDisplay ||
        m_caret.m_waitSound || !m_caret.m_pendingBlocks.empty();
    const bool runsByItself = m_modeTags->IsAutomode() || IsSkipping() || m_videoTags->IsPlaying() ||
        m_widgetTags->GetTextField() != nullptr || m_luaTags->HasFrameHandler() || m_debugTags->GetChannel().IsOpen() ||
        m_debugServer->GetServer() != nullptr;
    return waiting && !conditionsSet && !runsByItself && m_textTags->IsTextShown();
}

int CNavarel::GetNextBlockLine()
{
    RefreshCurrentScript();
    if (!m_currentScript || m_caret.m_index < 0 ||
        static_cast<std::size_t>(m_caret.m_index) >= m_currentScript->m_blocks.size())
        return 0;
    return m_currentScript->m_blocks.GetLine(static_cast<std::size_t>(m_caret.m_index));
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
    case WaitState::Video:
        // The video's end ends the wait; the skip setting says which input
        // cuts it short.
        m_videoTags->CheckWait();
        return true;
    case WaitState::Http:
        if (!m_http->Poll())
            return true;
        EndWait();
        return false;
    case WaitState::Hidden: m_modeTags->StepHidden(); return true;
    case WaitState::Backlog: m_modeTags->StepBacklog(); return true;
    // Each of these waits is entered and ended by the subsystem that owns
    // it (dialogs, the save loader); meanwhile the frame ends.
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
        m_modeTags->OnUnreadBlock();
    }
    return ExecuteBlock(m_currentScript->GetBlock(index), Restoring::No);
}

CNavarel::WaitCheck CNavarel::CheckWait()
{
    const WaitState state = m_caret.m_state;
    if (state == WaitState::ClickWait || state == WaitState::Stopped) {
        if (const std::optional<WaitCheck> input = CheckPlayerInput())
            return *input;
    }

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
        if (m_textTags->IsTextShown()) {
            if (!m_caret.m_glyphSuppressed)
                ShowGlyph();
            // Automode reads the shown text for a while, then goes on.
            if (m_modeTags->IsAutomode() && m_caret.m_deadline == 0) {
                const std::uint32_t deadline =
                    m_frameTime + static_cast<std::uint32_t>(m_variables->GetInt("s.automodewait"));
                m_caret.m_deadline = deadline == 0 ? 1 : deadline;
            }
        }
    }

    if (m_caret.m_deadline != 0 && static_cast<std::int32_t>(m_frameTime - m_caret.m_deadline) >= 0) {
        // Automode waits for the voices it keeps in step with.
        if (!m_modeTags->IsAutomode() || !m_modeTags->IsSyncEffectPlaying()) {
            Resume();
            return WaitCheck::Resume;
        }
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

std::optional<CNavarel::WaitCheck> CNavarel::CheckPlayerInput()
{
    // Key-press events, the screen direction event (the direction never
    // changes on a desktop), then the right-click menu, hide mode, the
    // backlog and the automode and command skip keys.
    if (m_eventTags->RunKeyEvents())
        return WaitCheck::EndFrame;
    if (const std::optional<CModeTags::InputResult> modes = m_modeTags->CheckPlayerInput())
        return *modes == CModeTags::InputResult::EndFrame ? WaitCheck::EndFrame : WaitCheck::Resume;
    if (m_debugMode != 0 && m_input.IsPressed(DebugReloadKey)) {
        ReloadScripts();
        return WaitCheck::EndFrame;
    }
    return std::nullopt;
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
    return &m_currentScript->GetBlock(static_cast<std::size_t>(m_caret.m_index));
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
    case WaitState::Hidden: m_modeTags->RunEventBlock(CModeTags::EventBlock::HideIn); break;
    case WaitState::Backlog: m_modeTags->RunEventBlock(CModeTags::EventBlock::BacklogIn); break;
    case WaitState::Running:
    case WaitState::Transition:
    case WaitState::TimedWait:
    case WaitState::Video:
    case WaitState::Http:
    case WaitState::Dialog:
    case WaitState::Frozen: break;
    }
    if (state == WaitState::ClickWait || state == WaitState::TimedWait)
        m_decodeAhead->OnWaitStarted();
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
        m_modeTags->RunEventBlock(CModeTags::EventBlock::HideOut);
    else if (ended == WaitState::Backlog)
        m_modeTags->RunEventBlock(CModeTags::EventBlock::BacklogOut);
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

void CNavarel::StartTimedWait(std::uint32_t deadline)
{
    // 0 means no deadline; a wait ending exactly at time 0 ends a
    // millisecond later instead of never.
    m_caret.m_deadline = deadline == 0 ? 1 : deadline;
    SetWaitState(WaitState::TimedWait);
}

}  // namespace navarel
