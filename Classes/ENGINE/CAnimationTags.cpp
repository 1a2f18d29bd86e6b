/*
 * Handles the "anime" tag. TagAnimation builds a frame through MakeFrame for "init" and "add", and
 * finds the animation layer under the id for the other modes. It then changes the timeline and
 * records the block in the save data, so that a restore replays it.
 */
#include "ENGINE/CAnimationTags.h"

#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/VisualProperties.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/ImageLayerLoading.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"
#include "SAVE/CSaveData.h"

#include <cstdint>

namespace navarel {

void CAnimationTags::RegisterTags(CTagTable& table)
{
    // Accepts every visual property besides the tag's own parameters, since each frame takes them.
    table.Register(
        "anime", *this, &CAnimationTags::TagAnimation, {VisualPropertyNames, {"id", "mode", "file", "mask", "time"}});
}

std::shared_ptr<CNavarelLayer> CAnimationTags::MakeFrame(const CScriptBlock& block)
{
    const std::shared_ptr<ILayer> layer = LoadImageLayer(m_engine, *m_graphics, block);
    if (!layer)
        return nullptr;
    ApplyVisualProperties(*layer, block.GetParams());
    // The frame is wrapped with the shared surface manager, so its image use is given back when
    // the node goes.
    return std::make_shared<CNavarelLayer>(layer, m_graphics->GetSharedSurfaceManager());
}

bool CAnimationTags::TagAnimation(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    const std::string& mode = GetTextParam(block, "mode");
    const bool init = mode == "init";
    std::shared_ptr<CNavarelLayer> frame;
    if (init || mode == "add") {
        // A frame that cannot be made ends the tag before the layer tree is touched.
        frame = MakeFrame(block);
        if (!frame)
            return false;
    }
    CAnimationLayer* animation = nullptr;
    if (CProgressiveDisplayObjectSet* node = m_graphics->GetRoot()->GetChild(id))
        animation = dynamic_cast<CAnimationLayer*>(node->PrepareBack());
    if (!init && !animation) {
        m_engine.LogAt(CNavarel::LogError, block, "[%s id=\"%s\"] 指定されたアニメーションが見つかりません。",
            block.GetName().c_str(), id.c_str());
        return false;
    }

    const auto time = static_cast<std::uint32_t>(GetIntParam(block, "time", 0));
    if (init) {
        // The new animation is built and started before "lydel" removes any old layer with this
        // id.
        auto started = std::make_shared<CAnimationLayer>(m_timer);
        started->Start(frame);
        // The old layer goes exactly as "lydel" removes it.
        m_engine.ExecuteBlock(CScriptBlock(CScriptBlock::Type::Tag, block.GetLine(), "lydel", {{"id", id}}), restoring);
        m_graphics->GetRoot()->SetChild(
            id, std::make_shared<CNavarelLayer>(std::move(started), CNavarelLayer::Staging::Staged));
    } else if (mode == "add") {
        animation->AddFrame(frame, time);
    } else if (mode == "end") {
        animation->AddFrame(nullptr, time);
    }
    if (restoring == Restoring::No) {
        // An "init" replaces the id's saved record with this block, dropping its earlier frames.
        // "add" and "end" are appended, so a restore replays them in order after it. Nothing is
        // recorded while restoring.
        if (init)
            m_saveData.ReplaceRecipe(id, block);
        else
            m_saveData.RecordBlock(id, block, CSaveData::Record::Append);
    }
    return false;
}

}  // namespace navarel
