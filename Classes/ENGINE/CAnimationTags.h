#pragma once

#include "ENGINE/TagHandler.h"

#include <memory>
#include <string>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CNavarelLayer;
class CSaveData;
class CTagTable;
class CTimer;

// The "anime" tag: frame animations in the layer tree. "init" makes the
// layer id an animation starting with its first frame, "add" puts a frame
// at a time of the timeline, "end" the loop marker at which it starts again.
// Each frame is an image layer from the surface cache with the tag's visual
// properties; the animation runs on the process's clock. ("animedel" is
// "lydel".)
class CAnimationTags {
public:
    // The graphics context is null when no drawing back end could be set up;
    // the tag then does nothing. Everything given outlives the topic.
    CAnimationTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, const CTimer& timer)
        : m_engine(engine), m_graphics(graphics), m_saveData(saveData), m_timer(timer)
    {
    }

    void RegisterTags(CTagTable& table);

private:
    bool TagAnimation(const CScriptBlock& block, Restoring restoring);

    // The frame of an "init" or "add": a layer node that gives its image
    // back to the cache when the animation lets it go. Null after logging
    // why there is none.
    std::shared_ptr<CNavarelLayer> MakeFrame(const CScriptBlock& block);

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
    const CTimer& m_timer;
};

}  // namespace navarel
