#include "ENGINE/CAnimationTags.h"

#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/VisualProperties.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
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
    table.Register("anime", *this, &CAnimationTags::TagAnimation);
}

std::shared_ptr<CNavarelLayer> CAnimationTags::MakeFrame(const CScriptBlock& block)
{
    CSurfaceManager& cache = m_graphics->GetSurfaceManager();
    const std::string& file = GetTextParam(block, "file");
    const std::shared_ptr<ISurface> image = cache.Get(file);
    if (!image) {
        m_engine.LogAt(CNavarel::LogError, block,
            "[%s file=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。", block.GetName().c_str(),
            file.c_str());
        return nullptr;
    }
    std::shared_ptr<ISurface> mask;
    if (const std::string* maskFile = block.FindParam("mask")) {
        mask = cache.Get(*maskFile);
        if (!mask) {
            m_engine.LogAt(CNavarel::LogError, block,
                "[%s mask=\"%s\"] 指定されたファイルは見つからないか、非対応形式です。", block.GetName().c_str(),
                maskFile->c_str());
            cache.Release(image.get());
            return nullptr;
        }
    }
    const std::shared_ptr<ILayer> layer = m_graphics->GetLayerFactory().Create();
    layer->SetSurface(image);
    if (mask) {
        layer->SetMask(mask);
        // A mask the layer does not take (another size, not grey) is not
        // shown, so its use goes back at once.
        if (layer->GetMask() != mask.get())
            cache.Release(mask.get());
    }
    layer->SetAnchorX(layer->GetWidth() / 2);
    layer->SetAnchorY(layer->GetHeight() / 2);
    ApplyVisualProperties(*layer, block.GetParams());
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
        if (init)
            m_saveData.ReplaceRecipe(id, block);
        else
            m_saveData.RecordBlock(id, block, CSaveData::Record::Append);
    }
    return false;
}

}  // namespace navarel
