/*
 * Runs the screen transitions of the "trans" tag and of a reset through a single registry tween,
 * whose id is kept in m_tweenId. StartTween stops any running tween, applies the start value and
 * registers a tween whose completion calls EndTransition. EndTransition clears the id and has the
 * graphics context end its transition. It also ends the interpreter's wait when that wait is a
 * transition wait or a timed wait. FinishTransition forces the same end from a click or from
 * skipping.
 */
#include "ENGINE/CTransitionTags.h"

#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/ILayer.h"
#include "DISPLAY/TTween.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/ISurface.h"
#include "SAVE/CSaveData.h"

#include <string>
#include <vector>

namespace navarel {

namespace {

constexpr int ResetFadeMilliseconds = 1000;
constexpr int Opaque = 255;
constexpr int LastRuleValue = 255;

}  // namespace

CTransitionTags::~CTransitionTags()
{
    m_registry.StopTween(m_tweenId);
}

void CTransitionTags::RegisterTags(CTagTable& table)
{
    table.Register("trans", *this, &CTransitionTags::TagTransition, {"type", "time", "rule", "vague", "input"});
}

void CTransitionTags::StartTween(std::function<void(int)> setter, int from, int to, int duration)
{
    // A transition that still runs is replaced, not ended: its end would
    // commit the layers the new one is about to show.
    m_registry.StopTween(m_tweenId);
    // The start value is set at once, so the screen shows it before the tween's first update.
    setter(from);
    auto tween = std::make_unique<TTween<int>>(std::move(setter), from, to, duration, 0);
    tween->SetCompletion([this] { EndTransition(); });
    m_tweenId = m_registry.RegisterTween(std::move(tween));
}

void CTransitionTags::EndTransition()
{
    // The id is cleared first, because the tween that led here has ended and its id no longer
    // names the running transition.
    m_tweenId = 0;
    if (m_graphics)
        m_graphics->EndTransition();
    const CNavarel::WaitState state = m_engine.GetState();
    if (state == CNavarel::WaitState::Transition || state == CNavarel::WaitState::TimedWait)
        m_engine.EndWait();
}

void CTransitionTags::FinishTransition()
{
    m_registry.FinishTween(m_tweenId);
    // Without its tween (stopped by a reset of the registry) the transition
    // still has to end, or the wait would never do.
    if (m_engine.GetState() == CNavarel::WaitState::Transition)
        EndTransition();
}

bool CTransitionTags::TagTransition(const CScriptBlock& block, Restoring)
{
    const std::string& type = GetTextParam(block, "type");
    // Type "0", or no graphics at all, stops any running tween and commits at once. No wait state
    // is set.
    if (!m_graphics || type == "0") {
        m_registry.StopTween(m_tweenId);
        m_tweenId = 0;
        if (m_graphics)
            m_graphics->EndTransition();
        return true;
    }
    const int duration = GetIntParam(block, "time", 0);
    CGraphicContext* graphics = m_graphics;
    // For type 1, the capture layer's alpha goes from 0 to opaque over "time" ms, in the plain
    // state.
    if (type == "1") {
        graphics->SetTransitionState(CGraphicContext::TransitionState::Plain);
        StartTween([graphics](int alpha) { graphics->GetCaptureLayer()->SetAlpha(alpha); }, 0, Opaque, duration);
    } else if (type == "2") {
        const std::shared_ptr<ISurface> rule = graphics->GetSurfaceManager().Read(GetTextParam(block, "rule"));
        if (!rule) {
            m_engine.LogAt(CNavarel::LogError, block, "エクスターナルトランジション用のルール画像が読み込めません。");
            return false;
        }
        // The rule must be an 8-bit surface. A failed read, or any other bit depth, logs an error
        // and returns false.
        if (rule->GetPixelBits() != ISurface::PIXEL_BITS_8) {
            m_engine.LogAt(CNavarel::LogError, block,
                "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。");
            return false;
        }
        if (graphics->SetRule(*rule)) {
            // A back end without rule alphas shows the new picture at once.
            graphics->EndTransition();
            return true;
        }
        // The progress runs past the 0–255 rule range by the vagueness at both ends. For example,
        // with vague 16 it runs from -16 to 271.
        const int vagueness = GetIntParam(block, "vague", 0);
        graphics->SetTransitionState(CGraphicContext::TransitionState::Rule);
        // A cross-fade or a reset before may have left the capture faded.
        graphics->GetCaptureLayer()->SetAlpha(Opaque);
        StartTween([graphics, vagueness](int progress) { graphics->SetTransitionProgress(progress, vagueness); },
            -vagueness, LastRuleValue + vagueness, duration);
    } else {
        return true;
    }

    const std::string* input = block.FindParam("input");
    // Clicks end the transition when input is absent, when it is any value other than "0" and "2",
    // or when it is "2" while skipping. Otherwise the wait is timed, as with input="2" when not
    // skipping, and EndTransition ends it when the tween completes.
    const bool clicksEnd = !input || (*input != "0" && *input != "2") || (*input == "2" && m_engine.IsSkipping());
    m_engine.SetWaitState(clicksEnd ? CNavarel::WaitState::Transition : CNavarel::WaitState::TimedWait);
    return true;
}

void CTransitionTags::StartResetTransition()
{
    if (!m_graphics) {
        return;
    }
    CGraphicContext* graphics = m_graphics;
    // The screen as it was is held before the layers are cleared. The ids of the cleared layers
    // are collected so their recipes can be erased from the save data.
    graphics->HoldCapturedScreen();
    std::vector<std::string> removed;
    graphics->ClearLayers(&removed);
    for (const std::string& id : removed)
        m_saveData.EraseRecipe(id);
    graphics->SetTransitionState(CGraphicContext::TransitionState::Plain);
    // The capture layer fades from opaque to 0 over 1000 ms. The tween's end then goes through
    // EndTransition, which ends the transition wait set below.
    StartTween(
        [graphics](int alpha) { graphics->GetCaptureLayer()->SetAlpha(alpha); }, Opaque, 0, ResetFadeMilliseconds);
    m_engine.SetWaitState(CNavarel::WaitState::Transition);
}

}  // namespace navarel
