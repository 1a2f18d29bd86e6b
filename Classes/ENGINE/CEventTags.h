#pragma once

#include "ENGINE/TagHandler.h"
#include "SAVE/ISlotFields.h"

#include <cstdint>
#include <map>

namespace navarel {

class CGraphicContext;
class CInput;
class CNavarel;
class CSaveData;
class CTagTable;

// The player's events on layers and keys: "setonclick", "setonrollover",
// "setonrollout", "setondragin", "setondrag", "setondragout" and their
// "delon…" tags attach event actions to layers (and keep them in the layer's
// recipe, so a loaded game has them again); "setonpush" and "delonpush" run
// an action when a key goes down at a click wait or a stop. A save slot
// keeps the key-press events in the run of the record it owns.
class CEventTags : public ISlotFields {
public:
    // The kinds of layer events.
    enum class LayerEvent { Click, Rollover, Rollout, DragIn, Drag, DragOut };
    // Whether more events of the kind in the same frame may run after it.
    enum class PassThrough { No, Yes };
    using CKeyEvents = std::map<std::int32_t, CScriptBlock>;

    // graphics is null when no drawing back end could be set up; the layer
    // tags then do nothing. Everything given outlives the topic.
    CEventTags(CNavarel& engine, CGraphicContext* graphics, CInput& input, CSaveData& saveData)
        : m_engine(engine), m_graphics(graphics), m_input(input), m_saveData(saveData)
    {
    }

    void RegisterTags(CTagTable& table);

    // Key code to the action its press runs.
    const CKeyEvents& GetKeyEvents() const { return m_keyEvents; }

    // A new game: no key events.
    void Reset() { m_keyEvents.clear(); }
    // The key-press events' run of a save slot.
    void WriteSlotFields(SlotSection section, CSerializer& archive) const override;
    void ReadSlotFields(SlotSection section, CSerializer& archive) override;
    // Before anything else in a frame: a click and a rollover may be taken
    // again.
    void BeginFrame()
    {
        m_clickTaken = false;
        m_rolloverTaken = false;
    }
    // An event of a layer. Of the clicks and of the rollovers in one frame
    // only the first runs, unless events pass through it; the action runs
    // at once or, during a transition or another wait the player cannot
    // act in, when that wait ends.
    void OnLayerEvent(LayerEvent kind, PassThrough passThrough, const CScriptBlock& action);
    // At a click wait or a stop: the actions of the keys that went down this
    // frame. True when one of them ran, which ends the frame.
    bool RunKeyEvents();

private:
    bool TagSetOnLayerEvent(const CScriptBlock& block, Restoring restoring);
    bool TagDeleteOnLayerEvent(const CScriptBlock& block, Restoring restoring);
    bool TagSetOnPush(const CScriptBlock& block, Restoring restoring);
    bool TagDeleteOnPush(const CScriptBlock& block, Restoring restoring);

    // The layer's recipe keeps the latest "seton…" or "delon…" of one event.
    void RecordLayerEvent(const CScriptBlock& block, LayerEvent kind, Restoring restoring);

    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    CInput& m_input;
    CSaveData& m_saveData;
    CKeyEvents m_keyEvents;
    bool m_clickTaken = false;
    bool m_rolloverTaken = false;
};

}  // namespace navarel
