#pragma once

#include "DISPLAY/CProgressiveDisplayObjectSet.h"
#include "DISPLAY/ILayer.h"

namespace navarel {

// The node type of the script's layer tree. Without a layer it is a group;
// with one it is a leaf whose holder and layer are that same image layer, and
// it forwards the layer operations to it (getters read the front state,
// setters write both states). Groups answer 0, false or nothing to the
// layer getters and ignore the setters.
class CProgressiveLayerSet : public CProgressiveDisplayObjectSet, public ILayer {
public:
    CProgressiveLayerSet() = default;
    explicit CProgressiveLayerSet(std::shared_ptr<ILayer> layer);

    ISurface* GetSurface() const override;
    ISurface* GetMask() const override;
    int GetClickableThreshold() const override;
    bool GetDraggable() const override;
    LayerHandler GetOnClick() const override;
    LayerHandler GetOnRollover() const override;
    LayerHandler GetOnRollout() const override;
    LayerHandler GetOnDragIn() const override;
    LayerHandler GetOnDrag() const override;
    LayerHandler GetOnDragOut() const override;
    void SetSurface(std::shared_ptr<ISurface> surface) override;
    void SetMask(std::shared_ptr<ISurface> mask) override;
    void MarkContentChanged() override;
    void SetClickableThreshold(int value) override;
    void SetDraggable(bool value) override;
    void SetOnClick(LayerHandler handler) override;
    void ClearOnClick() override;
    void SetOnRollover(LayerHandler handler) override;
    void ClearOnRollover() override;
    void SetOnRollout(LayerHandler handler) override;
    void ClearOnRollout() override;
    void SetOnDragIn(LayerHandler handler) override;
    void ClearOnDragIn() override;
    void SetOnDrag(LayerHandler handler) override;
    void ClearOnDrag() override;
    void SetOnDragOut(LayerHandler handler) override;
    void ClearOnDragOut() override;
    // Starts the drag on the layer that is shown.
    void BeginDrag() override;

    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    // For a layer leaf the back copy is a clone of the front layer, used both
    // as the back holder and as the back layer.
    IDisplayObject* PrepareBack() override;
    void Commit() override;

    // Whether the back state still changes on its own, so that a transition
    // must capture it again. A node is busy while anything attached to it
    // animates (subclasses that attach animations add that test); a group
    // is busy when one of its back children is.
    virtual bool IsBusy() const;
    ILayer* GetFrontLayer() const { return m_layers[m_frontHolder].get(); }
    ILayer* GetBackLayer() const { return m_layers[m_backHolder].get(); }

protected:
    // Marks the constructor of a KIND_OBJECT leaf.
    struct CObjectLeaf { };
    // A leaf showing a display object that is not an image layer (text,
    // animation), for subclasses; the layer operations treat it as a group
    // does.
    CProgressiveLayerSet(CObjectLeaf, std::shared_ptr<IDisplayObject> object);

    std::shared_ptr<CProgressiveDisplayObjectSet> CreateGroup() const override;

private:
    const ILayer* FrontLayer() const { return m_kind == KIND_LAYER ? m_layers[m_frontHolder].get() : nullptr; }
    template <typename Setter> void SetBothLayers(Setter&& setter);

    std::array<std::shared_ptr<ILayer>, 2> m_layers;
};

}  // namespace navarel
