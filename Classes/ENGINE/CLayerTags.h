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

// The layer tags: "lyc", "lyprop", "lydel" (also "animedel"), "lydrag",
// "lyedit" and "flip".
// They build the layer tree of the graphics context and keep the save data's
// layer recipes in step, so a loaded game can build the same layers again.
class CLayerTags {
public:
    // The graphics context is null when no drawing back end could be set up;
    // the tags then do nothing. Everything given outlives the topic.
    CLayerTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData)
        : m_engine(engine), m_graphics(graphics), m_saveData(saveData)
    {
    }

    void RegisterTags(CTagTable& table);

private:
    bool TagLayerCreate(const CScriptBlock& block, Restoring restoring);
    bool TagLayerProperty(const CScriptBlock& block, Restoring restoring);
    bool TagLayerDelete(const CScriptBlock& block, Restoring restoring);
    bool TagLayerDrag(const CScriptBlock& block, Restoring restoring);
    bool TagLayerEdit(const CScriptBlock& block, Restoring restoring);
    bool TagFlip(const CScriptBlock& block, Restoring restoring);

    // Removes the layer id and everything below it from the back state and,
    // unless restoring, their recipes; in debug mode the surface cache's
    // content is listed afterwards.
    void RemoveLayers(const std::string& id, Restoring restoring);
    // The layer node of the id, or null after logging that there is none.
    std::shared_ptr<CNavarelLayer> FindLayerOrLog(const CScriptBlock& block, const std::string& id);
    void LogLayerNotFound(const CScriptBlock& block, const std::string& id);

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
};

}  // namespace navarel
