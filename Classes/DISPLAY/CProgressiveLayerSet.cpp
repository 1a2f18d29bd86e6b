/*
 * Adds a pair of ILayer slots, m_layers, indexed by the same front and back holder indices.
 * Layer-only properties are read from the front layer and written to the front and a distinct back
 * layer. For a layer node, each holder slot and its layer slot hold the same object. The
 * constructor fills slot 0 of both, PrepareBack clones the front layer into the back slot of both,
 * and Commit frees the old layer slot before the base frees the holder. Getters give neutral
 * defaults when FrontLayer is null, and IsBusy only looks into groups.
 */
#include "DISPLAY/CProgressiveLayerSet.h"

#include <cassert>

namespace navarel {

CProgressiveLayerSet::CProgressiveLayerSet(std::shared_ptr<ILayer> layer)
{
    assert(layer != nullptr);
    m_kind = KIND_LAYER;
    m_holders[0] = layer;
    m_layers[0] = std::move(layer);
}

// This constructor leaves m_layers empty, so layer setters do nothing on object leaves.
CProgressiveLayerSet::CProgressiveLayerSet(CObjectLeaf, std::shared_ptr<IDisplayObject> object)
    : CProgressiveDisplayObjectSet(std::move(object))
{
}

template <typename Setter> void CProgressiveLayerSet::SetBothLayers(Setter&& setter)
{
    // Groups and object leaves have empty layer slots. Returning early keeps the setters from
    // dereferencing them.
    if (m_kind != KIND_LAYER) {
        return;
    }
    setter(*m_layers[m_frontHolder]);
    // When back still shares the front layer, the setter runs once.
    if (m_layers[m_backHolder] != m_layers[m_frontHolder]) {
        setter(*m_layers[m_backHolder]);
    }
}

ISurface* CProgressiveLayerSet::GetSurface() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetSurface() : nullptr;
}

ISurface* CProgressiveLayerSet::GetMask() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetMask() : nullptr;
}

int CProgressiveLayerSet::GetClickableThreshold() const
{
    const ILayer* layer = FrontLayer();
    // With no layer the threshold is 0.
    return layer != nullptr ? layer->GetClickableThreshold() : 0;
}

bool CProgressiveLayerSet::GetDraggable() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr && layer->GetDraggable();
}

LayerHandler CProgressiveLayerSet::GetOnClick() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnClick() : LayerHandler();
}

LayerHandler CProgressiveLayerSet::GetOnRollover() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnRollover() : LayerHandler();
}

LayerHandler CProgressiveLayerSet::GetOnRollout() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnRollout() : LayerHandler();
}

LayerHandler CProgressiveLayerSet::GetOnDragIn() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnDragIn() : LayerHandler();
}

LayerHandler CProgressiveLayerSet::GetOnDrag() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnDrag() : LayerHandler();
}

LayerHandler CProgressiveLayerSet::GetOnDragOut() const
{
    const ILayer* layer = FrontLayer();
    return layer != nullptr ? layer->GetOnDragOut() : LayerHandler();
}

void CProgressiveLayerSet::SetSurface(std::shared_ptr<ISurface> surface)
{
    SetBothLayers([&surface](ILayer& l) { l.SetSurface(surface); });
}

void CProgressiveLayerSet::SetMask(std::shared_ptr<ISurface> mask)
{
    SetBothLayers([&mask](ILayer& l) { l.SetMask(mask); });
}

void CProgressiveLayerSet::MarkContentChanged()
{
    // Marking both layers means the mark survives a Commit that publishes the back layer.
    SetBothLayers([](ILayer& l) { l.MarkContentChanged(); });
}

void CProgressiveLayerSet::SetClickableThreshold(int value)
{
    SetBothLayers([value](ILayer& l) { l.SetClickableThreshold(value); });
}

void CProgressiveLayerSet::SetDraggable(bool value)
{
    SetBothLayers([value](ILayer& l) { l.SetDraggable(value); });
}

void CProgressiveLayerSet::SetOnClick(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnClick(handler); });
}

void CProgressiveLayerSet::ClearOnClick()
{
    SetBothLayers([](ILayer& l) { l.ClearOnClick(); });
}

void CProgressiveLayerSet::SetOnRollover(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnRollover(handler); });
}

void CProgressiveLayerSet::ClearOnRollover()
{
    SetBothLayers([](ILayer& l) { l.ClearOnRollover(); });
}

void CProgressiveLayerSet::SetOnRollout(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnRollout(handler); });
}

void CProgressiveLayerSet::ClearOnRollout()
{
    SetBothLayers([](ILayer& l) { l.ClearOnRollout(); });
}

void CProgressiveLayerSet::SetOnDragIn(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnDragIn(handler); });
}

void CProgressiveLayerSet::ClearOnDragIn()
{
    SetBothLayers([](ILayer& l) { l.ClearOnDragIn(); });
}

void CProgressiveLayerSet::SetOnDrag(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnDrag(handler); });
}

void CProgressiveLayerSet::ClearOnDrag()
{
    SetBothLayers([](ILayer& l) { l.ClearOnDrag(); });
}

void CProgressiveLayerSet::SetOnDragOut(LayerHandler handler)
{
    SetBothLayers([&handler](ILayer& l) { l.SetOnDragOut(handler); });
}

void CProgressiveLayerSet::ClearOnDragOut()
{
    SetBothLayers([](ILayer& l) { l.ClearOnDragOut(); });
}

void CProgressiveLayerSet::BeginDrag()
{
    if (m_kind == KIND_LAYER) {
        // Only the front layer, the one being shown, starts the drag.
        m_layers[m_frontHolder]->BeginDrag();
    }
}

std::shared_ptr<IDisplayObject> CProgressiveLayerSet::Clone(bool copyValues) const
{
    // The base Clone is repeated here so that m_layers is copied along with the holders.
    std::shared_ptr<CProgressiveDisplayObjectSet> node = CreateGroup();
    if (copyValues) {
        CopyStateTo(*node);
        auto& layerNode = dynamic_cast<CProgressiveLayerSet&>(*node);
        layerNode.m_layers = m_layers;
    }
    return node;
}

std::shared_ptr<CProgressiveDisplayObjectSet> CProgressiveLayerSet::CreateGroup() const
{
    return std::make_shared<CProgressiveLayerSet>();
}

IDisplayObject* CProgressiveLayerSet::PrepareBack()
{
    // Non-layer nodes, and nodes whose back is already split, use the base. The base then returns
    // the existing back holder.
    if (m_kind != KIND_LAYER || m_frontHolder != m_backHolder) {
        return CProgressiveDisplayObjectSet::PrepareBack();
    }
    m_backHolder = 1 - m_frontHolder;
    // The layer is cloned rather than the holder so one object serves both slots. Example: with
    // front 0, m_holders[1] and m_layers[1] both point to the clone.
    auto copy = std::dynamic_pointer_cast<ILayer>(m_layers[m_frontHolder]->Clone(true));
    assert(copy != nullptr);
    m_holders[m_backHolder] = copy;
    m_layers[m_backHolder] = std::move(copy);
    return m_holders[m_backHolder].get();
}

void CProgressiveLayerSet::Commit()
{
    // The layer slot follows the holder slot, so the published state's old
    // layer is released together with its holder.
    if (m_frontHolder != m_backHolder) {
        // This must run before the base Commit sets m_frontHolder to the back index.
        m_layers[m_frontHolder].reset();
    }
    CProgressiveDisplayObjectSet::Commit();
}

bool CProgressiveLayerSet::IsBusy() const
{
    const IDisplayObject* back = GetBackHolder();
    // Leaves and hidden nodes are never busy here; only a visible group asks its back children.
    if (back == nullptr || !back->GetVisible() || m_kind != KIND_GROUP) {
        return false;
    }
    for (const auto& [name, child] : GetBackChildren()) {
        // Children that are not layer sets are skipped.
        const auto* layerChild = dynamic_cast<const CProgressiveLayerSet*>(child.get());
        if (layerChild != nullptr && layerChild->IsBusy()) {
            return true;
        }
    }
    return false;
}

}  // namespace navarel
