#pragma once

#include "DISPLAY/CProgressiveLayerSet.h"
#include "DISPLAY/LiveCount.h"
#include "SCRIPT/CScriptParams.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace navarel {

class ISurfaceUses;

// The node of the script's layer tree, reached by dotted layer ids. Besides
// the staged tree node it can be
//   - a group (the root and intermediate groups),
//   - a leaf wrapping a display object, staged (animation layers) or
//     immediate (text renderers: edits of the node's own properties show at
//     once, PrepareBack answers the front holder),
//   - a leaf wrapping an image layer made from the surface cache, whose
//     surfaces go back to the cache when the node is destroyed, optionally
//     with a render hook refreshed before every Render (video layers).
// It also keeps the script alpha (the opacity the layer fades aim at) and the
// ids of the tweens attached to it.
class CNavarelLayer : public CProgressiveLayerSet {
public:
    // Whatever must be refreshed once a frame before the node is drawn.
    class IRenderHook {
    public:
        virtual ~IRenderHook() = default;
        // True when the layer's surface got new pixels.
        virtual bool Refresh() = 0;
        // How many hooks exist: while any does, a layer's pictures may
        // change as it is drawn.
        static int GetLiveCount() { return TLiveCount<IRenderHook>::Get(); }

    private:
        TLiveCount<IRenderHook> m_live;
    };

    // Whether edits of a wrapped object's own properties wait for the commit
    // or show at once.
    enum class Staging { Staged, Immediate };

    using CLayerMap = std::map<std::string, CProgressiveDisplayObjectSet*>;

    // A group.
    CNavarelLayer() = default;
    // A leaf showing a display object.
    CNavarelLayer(std::shared_ptr<IDisplayObject> object, Staging staging);
    // A leaf showing an image layer. The node takes over one use of each
    // surface and mask the layer shows, which it releases to the cache (when
    // one is given) at its destruction.
    CNavarelLayer(std::shared_ptr<ILayer> layer, std::shared_ptr<ISurfaceUses> surfaces,
        std::shared_ptr<IRenderHook> renderHook = nullptr);
    // Stops the attached tweens and releases the surfaces to the cache.
    ~CNavarelLayer() override;

    // The copy shares the holders, children and layers, the render hook,
    // the staging and the script alpha, but neither the tweens nor the
    // surface uses: those stay with the original node.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    bool IsImmediate() const { return m_immediate; }
    int GetScriptAlpha() const { return m_scriptAlpha; }
    const std::set<int>& GetTweens() const { return m_tweens; }
    // Whether the back state still changes on its own: not while the back
    // holder is hidden; yes while an attached tween runs; for a group, when
    // one of its back children is busy.
    bool IsBusy() const override;
    // The node of a dotted path in the back state; true when there is none
    // or it is not a layer node.
    [[nodiscard]] virtual bool FindLayer(std::string_view path, std::shared_ptr<CNavarelLayer>& out) const;
    // The node of the path and, when it is a group, every node below it,
    // under their full dotted names; an empty path collects everything below
    // this node under prefix + name.
    virtual void CollectLayers(std::string_view path, CLayerMap& out, const std::string& prefix) const;
    virtual void CollectLayers(std::string_view path, CLayerMap& out) const;

    // Applies the visual properties among the parameters to the back copy.
    virtual void ApplyProperties(const CScriptParams& params);
    void SetScriptAlpha(int value) { m_scriptAlpha = value; }
    // Attaches a tween by its registry id.
    virtual void AddTween(int id);
    // Stops every attached tween where it is and forgets them.
    virtual void StopTweens();
    // Jumps every attached tween to its end value and forgets them.
    virtual void FinishTweens();
    // An immediate node answers its front holder.
    IDisplayObject* PrepareBack() override;
    // Refreshes the render hook first.
    // A layer with a render hook may show a new picture in any frame, so it
    // counts as a change of the scene in every frame.
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void Render(const CMatrix2D& parent, float parentAlpha) override;

protected:
    std::shared_ptr<CProgressiveDisplayObjectSet> CreateGroup() const override;

private:
    void ReleaseSurfaces();

    std::shared_ptr<ISurfaceUses> m_surfaces;
    std::shared_ptr<IRenderHook> m_renderHook;
    bool m_immediate = false;
    std::set<int> m_tweens;
    int m_scriptAlpha = 255;
};

}  // namespace navarel
