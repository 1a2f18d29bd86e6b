/*
 * Wires the "seton…" and "delon…" layer-event tags and the key-press tags. A layer tag looks up
 * its layer and copies the block as the action. It then stores a handler on the layer that calls
 * OnLayerEvent and records the block in the layer's save recipe. OnLayerEvent uses per-frame
 * flags, cleared in BeginFrame, so a blocking click or rollover is taken once per frame. Key
 * actions live in a map by key code; RunKeyEvents scans it, and it is saved to and read from a
 * slot under one field.
 */
#include "ENGINE/CEventTags.h"

#include "APPLICATION/CInput.h"
#include "DISPLAY/CNavarelLayer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/Parameters.h"
#include "FILE/CSerializer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "NavarelAssert.h"
#include "SAVE/CSaveData.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace navarel {

namespace {

// The field of the key-press events in a save slot.
constexpr std::uint32_t KeyEventsKey = 56;

// The layer events by the names of their tags after "seton" and "delon".
constexpr std::array<std::pair<std::string_view, CEventTags::LayerEvent>, 6> LayerEventNames {{
    {"click", CEventTags::LayerEvent::Click},
    {"rollover", CEventTags::LayerEvent::Rollover},
    {"rollout", CEventTags::LayerEvent::Rollout},
    {"dragin", CEventTags::LayerEvent::DragIn},
    {"drag", CEventTags::LayerEvent::Drag},
    {"dragout", CEventTags::LayerEvent::DragOut},
}};

std::optional<CEventTags::LayerEvent> FindLayerEvent(std::string_view tagName)
{
    // Drops the first five characters, the "seton" or "delon" prefix, so "delondragout" yields
    // "dragout". A name shorter than five gives an empty view and so no event.
    const std::string_view event = tagName.substr(std::min<std::size_t>(5, tagName.size()));
    for (const auto& [name, kind] : LayerEventNames) {
        if (name == event)
            return kind;
    }
    return std::nullopt;
}

std::string_view NameOf(CEventTags::LayerEvent kind)
{
    // Indexes by the enum's value, so LayerEventNames must list the names in the same order that
    // LayerEvent declares them.
    return LayerEventNames[static_cast<std::size_t>(kind)].first;
}

void SetHandler(CNavarelLayer& layer, CEventTags::LayerEvent kind, LayerHandler handler)
{
    switch (kind) {
    case CEventTags::LayerEvent::Click: layer.SetOnClick(std::move(handler)); return;
    case CEventTags::LayerEvent::Rollover: layer.SetOnRollover(std::move(handler)); return;
    case CEventTags::LayerEvent::Rollout: layer.SetOnRollout(std::move(handler)); return;
    case CEventTags::LayerEvent::DragIn: layer.SetOnDragIn(std::move(handler)); return;
    case CEventTags::LayerEvent::Drag: layer.SetOnDrag(std::move(handler)); return;
    case CEventTags::LayerEvent::DragOut: layer.SetOnDragOut(std::move(handler)); return;
    }
}

void ClearHandler(CNavarelLayer& layer, CEventTags::LayerEvent kind)
{
    switch (kind) {
    case CEventTags::LayerEvent::Click: layer.ClearOnClick(); return;
    case CEventTags::LayerEvent::Rollover: layer.ClearOnRollover(); return;
    case CEventTags::LayerEvent::Rollout: layer.ClearOnRollout(); return;
    case CEventTags::LayerEvent::DragIn: layer.ClearOnDragIn(); return;
    case CEventTags::LayerEvent::Drag: layer.ClearOnDrag(); return;
    case CEventTags::LayerEvent::DragOut: layer.ClearOnDragOut(); return;
    }
}

}  // namespace

void CEventTags::RegisterTags(CTagTable& table)
{
    // Each event gets one "seton" and one "delon" tag, twelve tags in all. Only "setonclick" and
    // "setonrollover" accept "penetration".
    for (const auto& [name, kind] : LayerEventNames) {
        // Only a click or a rollover can pass through to the layers below.
        const bool passes = kind == LayerEvent::Click || kind == LayerEvent::Rollover;
        table.Register("seton" + std::string(name), *this, &CEventTags::TagSetOnLayerEvent,
            passes ? CTagParameters::WithEventAction({"id", "penetration"}) : CTagParameters::WithEventAction({"id"}));
        table.Register("delon" + std::string(name), *this, &CEventTags::TagDeleteOnLayerEvent, {"id"});
    }
    table.Register("setonpush", *this, &CEventTags::TagSetOnPush, CTagParameters::WithEventAction({"key"}));
    table.Register("delonpush", *this, &CEventTags::TagDeleteOnPush, {"key"});
}

void CEventTags::WriteSlotFields(SlotSection section, CSerializer& archive) const
{
    // The class owns only the KeyEvents section. Writing and reading use the same field number, so
    // a slot reads back what was written.
    NAVAREL_ASSERT(section == SlotSection::KeyEvents);
    archive.Write(KeyEventsKey, m_keyEvents);
}

void CEventTags::ReadSlotFields(SlotSection section, CSerializer& archive)
{
    NAVAREL_ASSERT(section == SlotSection::KeyEvents);
    archive.Read(KeyEventsKey, m_keyEvents);
}

void CEventTags::OnLayerEvent(LayerEvent kind, PassThrough passThrough, const CScriptBlock& action)
{
    if (passThrough == PassThrough::No) {
        // Only clicks and rollovers have a taken flag; the other kinds leave taken null and always
        // run. A blocking click claims the flag, so a second blocking click in the same frame
        // returns here. A passing click neither checks nor sets the flag.
        bool* taken = kind == LayerEvent::Click ? &m_clickTaken
            : kind == LayerEvent::Rollover      ? &m_rolloverTaken
                                                : nullptr;
        if (taken) {
            if (*taken)
                return;
            *taken = true;
        }
    }
    m_engine.RunOrDeferEventAction(action);
}

bool CEventTags::RunKeyEvents()
{
    bool ran = false;
    // The actions run on a copy: one of them may register or remove keys.
    const CKeyEvents events = m_keyEvents;
    for (const auto& [key, action] : events) {
        // A key counts as run when RunEventAction returns false for its action.
        if (m_input.IsPressed(key) && !m_engine.RunEventAction(action))
            ran = true;
    }
    return ran;
}

void CEventTags::RecordLayerEvent(const CScriptBlock& block, LayerEvent kind, Restoring restoring)
{
    // While restoring, the recipe is being replayed, so nothing is written back into it.
    if (restoring == Restoring::Yes)
        return;
    const std::string& id = GetTextParam(block, "id");
    // Erasing both names first leaves one record per layer and event. After "setonclick" then
    // "delonclick", only the "delonclick" remains.
    m_saveData.EraseBlocks(id, "seton" + std::string(NameOf(kind)));
    m_saveData.EraseBlocks(id, "delon" + std::string(NameOf(kind)));
    m_saveData.RecordBlock(id, block, CSaveData::Record::Append);
}

bool CEventTags::TagSetOnLayerEvent(const CScriptBlock& block, Restoring restoring)
{
    const std::optional<LayerEvent> kind = FindLayerEvent(block.GetName());
    std::shared_ptr<CNavarelLayer> layer;
    // FindLayer returns true when the id names no layer. A missing layer, an unknown tag name or
    // no graphics context therefore leaves the tag without effect.
    if (!kind || !m_graphics || m_graphics->GetRoot()->FindLayer(GetTextParam(block, "id"), layer))
        return false;
    CScriptBlock action = block;
    // A label without a file is one of the file that registered the action.
    if (action.FindParam("label") && !action.FindParam("file"))
        action.SetParam("file", m_engine.GetCaret().m_file);
    // Clicks and rollovers pass through only when asked to; the other
    // events always do.
    PassThrough passThrough = PassThrough::Yes;
    if (*kind == LayerEvent::Click || *kind == LayerEvent::Rollover) {
        const std::string* penetration = block.FindParam("penetration");
        // With penetration="1" the click passes to layers below. With penetration="0" or no
        // penetration, it is blocking.
        passThrough = penetration && *penetration != "0" ? PassThrough::Yes : PassThrough::No;
    }
    RecordLayerEvent(action, *kind, restoring);
    SetHandler(*layer, *kind,
        [this, kind = *kind, passThrough, action = std::move(action)] { OnLayerEvent(kind, passThrough, action); });
    return false;
}

bool CEventTags::TagDeleteOnLayerEvent(const CScriptBlock& block, Restoring restoring)
{
    const std::optional<LayerEvent> kind = FindLayerEvent(block.GetName());
    std::shared_ptr<CNavarelLayer> layer;
    if (!kind || !m_graphics || m_graphics->GetRoot()->FindLayer(GetTextParam(block, "id"), layer))
        return false;
    ClearHandler(*layer, *kind);
    RecordLayerEvent(block, *kind, restoring);
    return false;
}

bool CEventTags::TagSetOnPush(const CScriptBlock& block, Restoring)
{
    CScriptBlock action = block;
    if (action.FindParam("label") && !action.FindParam("file"))
        action.SetParam("file", m_engine.GetCaret().m_file);
    // insert_or_assign replaces an earlier action on the same key code. The key text is read as a
    // decimal number.
    m_keyEvents.insert_or_assign(ReadDecimal(GetTextParam(block, "key")), std::move(action));
    return false;
}

bool CEventTags::TagDeleteOnPush(const CScriptBlock& block, Restoring)
{
    // Erasing a key that has no action does nothing.
    m_keyEvents.erase(ReadDecimal(GetTextParam(block, "key")));
    return false;
}

}  // namespace navarel
