#pragma once

#include "ENGINE/TagHandler.h"
#include "TEXT/CTextProperty.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CNavarelLayer;
class CSaveData;
class CTagTable;
class CTweenQueue;
class CTweenRegistry;
class IDisplayObject;

// The tween tags: "lytween" and "lytweendel" on layers, the root ("!") and
// the interface objects ("~name"); "tweenset" ... "/tweenset", which records
// the tweens in between into one queue that plays them one after the other;
// and "scetween", which edits the definitions of the per-character text
// tweens that the text topic's message layers and backlog keep and play. Tweens run in the
// process's tween registry; "lytween" leaves in the layer recipe what a
// loaded game needs to show the same values.
class CTweenTags {
public:
    using CTextTweens = std::vector<CTextTweenInfo>;

    // The graphics context is null when no drawing back end could be set up;
    // the layer tags then do nothing. Everything given outlives the topic.
    CTweenTags(CNavarel& engine, CGraphicContext* graphics, CSaveData& saveData, CTweenRegistry& registry);
    CTweenTags(const CTweenTags&) = delete;
    CTweenTags& operator=(const CTweenTags&) = delete;
    ~CTweenTags();

    void RegisterTags(CTagTable& table);

private:
    // What a tween tag acts on: a layer node, the root or an interface
    // object (then interfaceName is its name without the "~").
    struct CTarget {
        std::shared_ptr<IDisplayObject> object;
        std::shared_ptr<CNavarelLayer> node;
        std::string interfaceName;
    };

    bool TagLayerTween(const CScriptBlock& block, Restoring restoring);
    bool TagLayerTweenDelete(const CScriptBlock& block, Restoring restoring);
    bool TagTweenSet(const CScriptBlock& block, Restoring restoring);
    bool TagTweenSetEnd(const CScriptBlock& block, Restoring restoring);
    bool TagSceneTween(const CScriptBlock& block, Restoring restoring);

    // The target of the id; false when there is none.
    bool FindTarget(const std::string& id, CTarget& target) const;
    // Attaches a registered tween to the id's node or interface object.
    void Attach(const std::string& id, int tweenId);
    // Leaves in the recipe of the id what a loaded game runs to show the
    // tween's outcome.
    void RecordTween(const CScriptBlock& block, int loopCount, int backAndForthCount, bool deletes);
    CTextTweens* FindTextTweens(std::string_view type);

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CSaveData& m_saveData;
    CTweenRegistry& m_registry;
    // The queue being recorded between "tweenset" and "/tweenset", with the
    // ids of the layers its tweens touch.
    std::unique_ptr<CTweenQueue> m_tweenSet;
    std::set<std::string> m_tweenSetIds;
    // The tweens of the interface objects, by object name.
    std::map<std::string, std::set<int>, std::less<>> m_interfaceTweens;
    // Completions hold this weakly: a tween that outlives the topic does
    // not call into it.
    std::shared_ptr<CTweenTags*> m_self = std::make_shared<CTweenTags*>(this);
};

}  // namespace navarel
