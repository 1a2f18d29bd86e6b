/*
 * Builds the script's layer node on top of CProgressiveLayerSet. The constructors choose a group,
 * an object leaf or an image-layer leaf. The destructor stops attached tweens and then returns
 * each distinct surface and mask of the front and back layers to m_surfaces. Tween ids gathered by
 * AddTween feed IsBusy, StopTweens and FinishTweens through whatever GetTweenControl returns.
 * PrepareBack skips staging for immediate nodes, and a render hook marks the scene changed in
 * every Update and flags new pixels before every Render.
 */
#include "DISPLAY/CNavarelLayer.h"

#include "DISPLAY/ISurfaceUses.h"
#include "DISPLAY/ITweenControl.h"
#include "DISPLAY/SceneChanges.h"
#include "DISPLAY/VisualProperties.h"

#include <algorithm>
#include <utility>

namespace navarel {

// The object-leaf base constructor makes the node KIND_OBJECT. m_immediate is true only for
// Staging::Immediate.
CNavarelLayer::CNavarelLayer(std::shared_ptr<IDisplayObject> object, Staging staging)
    : CProgressiveLayerSet(CObjectLeaf {}, std::move(object)), m_immediate(staging == Staging::Immediate)
{
}

// The layer base constructor asserts a non-null layer and makes the node KIND_LAYER. A null
// surfaces pointer makes ReleaseSurfaces do nothing.
CNavarelLayer::CNavarelLayer(
    std::shared_ptr<ILayer> layer, std::shared_ptr<ISurfaceUses> surfaces, std::shared_ptr<IRenderHook> renderHook)
    : CProgressiveLayerSet(std::move(layer)), m_surfaces(std::move(surfaces)), m_renderHook(std::move(renderHook))
{
}

CNavarelLayer::~CNavarelLayer()
{
    StopTweens();
    ReleaseSurfaces();
}

void CNavarelLayer::ReleaseSurfaces()
{
    // A group holds no layer. A node built without a surface cache has nothing to give back.
    if (m_kind == KIND_GROUP || m_surfaces == nullptr) {
        return;
    }
    // The back copy of an edited layer shows the same surfaces as the front
    // one; each distinct surface was taken from the cache once.
    std::set<ISurface*> surfaces;
    for (const ILayer* layer : {GetFrontLayer(), GetBackLayer()}) {
        if (layer != nullptr) {
            surfaces.insert(layer->GetSurface());
            surfaces.insert(layer->GetMask());
        }
    }
    // A missing mask or surface puts nullptr into the set, and erasing it keeps Release from
    // seeing null. Example: front and back share surface S and have no mask, so {S, nullptr}
    // becomes {S} and Release runs once.
    surfaces.erase(nullptr);
    for (ISurface* surface : surfaces) {
        m_surfaces->Release(surface);
    }
}

std::shared_ptr<IDisplayObject> CNavarelLayer::Clone(bool copyValues) const
{
    // The base Clone builds the copy through CreateGroup, which here makes a CNavarelLayer.
    // m_surfaces and m_tweens are not copied, so only the original releases surfaces and stops
    // tweens.
    std::shared_ptr<IDisplayObject> copy = CProgressiveLayerSet::Clone(copyValues);
    if (copyValues) {
        auto& node = dynamic_cast<CNavarelLayer&>(*copy);
        node.m_renderHook = m_renderHook;
        node.m_immediate = m_immediate;
        node.m_scriptAlpha = m_scriptAlpha;
    }
    return copy;
}

std::shared_ptr<CProgressiveDisplayObjectSet> CNavarelLayer::CreateGroup() const
{
    // A default-constructed node is an empty group. Clone(false) returns it as is, and SetChild
    // uses that for intermediate groups.
    return std::make_shared<CNavarelLayer>();
}

bool CNavarelLayer::IsBusy() const
{
    const IDisplayObject* back = GetBackHolder();
    // A hidden back state counts as idle even while attached tweens run.
    if (back == nullptr || !back->GetVisible()) {
        return false;
    }
    if (const ITweenControl* control = GetTweenControl()) {
        const bool animating =
            std::any_of(m_tweens.begin(), m_tweens.end(), [control](int id) { return control->IsTweenRunning(id); });
        if (animating) {
            return true;
        }
    }
    return CProgressiveLayerSet::IsBusy();
}

bool CNavarelLayer::FindLayer(std::string_view path, std::shared_ptr<CNavarelLayer>& out) const
{
    std::shared_ptr<CProgressiveDisplayObjectSet> child;
    // Like FindChild, true means failure.
    if (FindChild(path, child)) {
        return true;
    }
    // A child that is not a CNavarelLayer is reported as not found.
    auto node = std::dynamic_pointer_cast<CNavarelLayer>(child);
    if (node == nullptr) {
        return true;
    }
    out = std::move(node);
    return false;
}

void CNavarelLayer::CollectLayers(std::string_view path, CLayerMap& out, const std::string& prefix) const
{
    navarel::CollectLayers(*this, path, out, prefix);
}

void CNavarelLayer::CollectLayers(std::string_view path, CLayerMap& out) const
{
    CollectLayers(path, out, {});
}

void CNavarelLayer::ApplyProperties(const CScriptParams& params)
{
    // PrepareBack runs first so the properties land on the back copy, or on the front holder of an
    // immediate node.
    ApplyVisualProperties(*PrepareBack(), params);
}

void CNavarelLayer::AddTween(int id)
{
    m_tweens.insert(id);
}

void CNavarelLayer::StopTweens()
{
    // Taken out first: ending a tween may run code that edits this node.
    const std::set<int> tweens = std::exchange(m_tweens, {});
    // Without a tween control the ids are still dropped.
    if (ITweenControl* control = GetTweenControl()) {
        for (const int id : tweens) {
            control->StopTween(id);
        }
    }
}

void CNavarelLayer::FinishTweens()
{
    // Taken out first: a completion may edit this node.
    const std::set<int> tweens = std::exchange(m_tweens, {});
    if (ITweenControl* control = GetTweenControl()) {
        for (const int id : tweens) {
            control->FinishTween(id);
        }
    }
}

IDisplayObject* CNavarelLayer::PrepareBack()
{
    if (m_immediate) {
        // No copy is made and the back index is left alone, so edits through the returned object
        // show at once.
        return m_holders[m_frontHolder].get();
    }
    return CProgressiveLayerSet::PrepareBack();
}

void CNavarelLayer::Update(const CMatrix2D& parent, float parentAlpha)
{
    if (m_renderHook != nullptr) {
        // Marked in every frame while a hook exists, even when Refresh later reports no new
        // pixels.
        CSceneChanges::Mark();
    }
    CProgressiveLayerSet::Update(parent, parentAlpha);
}

void CNavarelLayer::Render(const CMatrix2D& parent, float parentAlpha)
{
    // New pixels mark the content changed on both the front and back layers before the base draws
    // the front holder.
    if (m_renderHook != nullptr && m_renderHook->Refresh()) {
        MarkContentChanged();
    }
    CProgressiveLayerSet::Render(parent, parentAlpha);
}

}  // namespace navarel
