#pragma once

#include "ENGINE/TagHandler.h"

#include <functional>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CSaveData;
class CTagTable;
class CTweenRegistry;

// Screen transitions: the "trans" tag (0 commits the staged layers at once,
// 1 cross-fades to them, 2 reveals them through a grey rule image, darkest
// pixels first) and the fade of the "reset" tag from the screen before the
// reset. A transition is driven by one tween in the registry; its end commits
// the layer tree and ends the interpreter's wait.
class CTransitionTags {
public:
    // The graphics context is null when no drawing back end could be set up;
    // transitions then end at once. Everything given outlives the topic.
    CTransitionTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CTweenRegistry& registry)
        : m_engine(engine), m_graphics(graphics), m_saveData(saveData), m_registry(registry)
    {
    }
    CTransitionTags(const CTransitionTags&) = delete;
    CTransitionTags& operator=(const CTransitionTags&) = delete;
    // Stops the running transition's tween, which refers to this topic.
    ~CTransitionTags();

    void RegisterTags(CTagTable& table);

    // After a reset: the screen as it was fades out over the new, empty one
    // in one second, in the interpreter's transition wait. The layers of
    // the old game and their recipes are removed.
    void StartResetTransition();
    // A click or skipping during the transition wait: the transition jumps
    // to its end, commits the layers and ends the wait.
    void FinishTransition();

private:
    bool TagTransition(const CScriptBlock& block, Restoring restoring);

    // Starts the transition's tween (which replaces one still running) and
    // remembers its id; its end ends the transition and the wait.
    void StartTween(std::function<void(int)> setter, int from, int to, int duration);
    void EndTransition();

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
    CTweenRegistry& m_registry;
    // The registry id of the running transition's tween; 0 for none.
    int m_tweenId = 0;
};

}  // namespace navarel
