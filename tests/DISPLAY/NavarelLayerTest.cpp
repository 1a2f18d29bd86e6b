/*
 * Exercises the layer node of the display tree. It checks how the way a node is constructed sets
 * its kind and decides whether edits go to a back copy or show at once. It checks how dotted names
 * are resolved and collected through group nodes, and how properties and commits move between back
 * and front states. It also covers how tween ids are passed to the registered tween control, and
 * how a render hook and the surface cache follow the node's lifetime. Every fixture builds a
 * software renderer against a 16×16 fake presenter. The cache fixture also writes two PNG files
 * into a temporary game folder so nodes can take surfaces from a real surface manager.
 */
#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/ITweenControl.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "support/FakePresenter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace navarel {
namespace {

using Node = CNavarelLayer;

// A tween registry that knows which ids run and records what it was told.
class CFakeTweenControl : public ITweenControl {
public:
    // Installs itself as the global tween control for its whole lifetime and clears it on
    // destruction, so nodes made while it lives send their queries here; copying is deleted so
    // there is exactly one install and one clear.
    CFakeTweenControl() { SetTweenControl(this); }
    ~CFakeTweenControl() override { SetTweenControl(nullptr); }
    CFakeTweenControl(const CFakeTweenControl&) = delete;
    CFakeTweenControl& operator=(const CFakeTweenControl&) = delete;

    // Only ids the test places in running count as busy; stop and finish requests are only logged,
    // in call order, so tests can compare whole sequences.
    bool IsTweenRunning(int id) const override { return running.contains(id); }
    void StopTween(int id) override { stopped.push_back(id); }
    void FinishTween(int id) override { finished.push_back(id); }

    std::set<int> running;
    std::vector<int> stopped;
    std::vector<int> finished;
};

// A display object that is not an image layer.
class CPlainObject : public CDisplayObject {
public:
    // Honours copyValues, so a copied node holding this object gets either the same values or a
    // default-constructed object.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override
    {
        return copyValues ? std::make_shared<CPlainObject>(*this) : std::make_shared<CPlainObject>();
    }
};

class CCountingHook : public Node::IRenderHook {
public:
    // Counts how many times a node calls it before drawing.
    bool Refresh() override
    {
        ++refreshes;
        return false;
    }
    int refreshes = 0;
};

class NavarelLayer : public ::testing::Test {
protected:
    // Every layer made by MakeLayer draws through this renderer, so it is initialised once per
    // test against the fake presenter before any layer exists.
    NavarelLayer() { EXPECT_FALSE(m_renderer->Init(m_window)); }

    // Gives each layer a 4×4, 32-bit surface so nodes of kind layer have a real surface to report
    // and share.
    std::shared_ptr<CLayer> MakeLayer()
    {
        auto layer = std::make_shared<CLayer>(m_renderer, nullptr);
        auto surface = std::make_shared<CSurface>();
        EXPECT_FALSE(surface->Init(4, 4, ISurface::PIXEL_BITS_32, 0));
        layer->SetSurface(surface);
        return layer;
    }
    // No surface cache is passed, so these nodes' surfaces are not counted by any manager.
    std::shared_ptr<Node> LayerNode() { return std::make_shared<Node>(MakeLayer(), nullptr); }

    test::FakePresenter m_window {16, 16};
    std::shared_ptr<CSoftwareRenderer> m_renderer = std::make_shared<CSoftwareRenderer>();
};

TEST_F(NavarelLayer, FormsDecideKindAndWhereEditsGo)
{
    // A default-constructed node is a group; its back edit leaves the shown alpha at 255, and its
    // holder is not shared.
    Node group;
    EXPECT_EQ(group.GetKind(), Node::KIND_GROUP);
    group.PrepareBack()->SetAlpha(10);
    EXPECT_FALSE(group.IsHolderShared());
    EXPECT_EQ(group.GetAlpha(), 255);

    // Staged: PrepareBack hands out a separate back copy, so reads from the node see the front
    // until Commit moves the edit across.
    Node staged(std::make_shared<CPlainObject>(), Node::Staging::Staged);
    EXPECT_EQ(staged.GetKind(), Node::KIND_OBJECT);
    staged.PrepareBack()->SetLeft(7);
    EXPECT_EQ(staged.GetLeft(), 0) << "a staged object shows its edits after the commit";
    staged.Commit();
    EXPECT_EQ(staged.GetLeft(), 7);

    auto text = std::make_shared<CPlainObject>();
    // Immediate: PrepareBack returns the very object passed in, so front and back are one shared
    // holder and edits show without a commit.
    Node immediate(text, Node::Staging::Immediate);
    EXPECT_TRUE(immediate.IsImmediate());
    EXPECT_EQ(immediate.PrepareBack(), text.get());
    immediate.PrepareBack()->SetLeft(9);
    EXPECT_EQ(immediate.GetLeft(), 9) << "an immediate object shows its edits at once";
    EXPECT_TRUE(immediate.IsHolderShared());

    auto layer = MakeLayer();
    // A node built from a layer reports kind layer and exposes that layer's own surface; its
    // script alpha starts at 255.
    Node image(layer, nullptr);
    EXPECT_EQ(image.GetKind(), Node::KIND_LAYER);
    EXPECT_EQ(image.GetSurface(), layer->GetSurface());
    EXPECT_EQ(image.GetScriptAlpha(), 255);
}

TEST_F(NavarelLayer, FindLayerFollowsDottedPathsThroughGroupsOfItsOwnClass)
{
    Node root;
    auto leaf = LayerNode();
    // A dotted name creates the missing group g on the way to a.
    root.SetChild("g.a", leaf);
    // A child of another class, reachable by name but not a layer node.
    root.SetChild("plain", std::make_shared<CProgressiveLayerSet>());

    std::shared_ptr<Node> found;
    // False means the path resolved to a layer node and found was set; true covers asking a leaf
    // for children, a missing name and a node of another class.
    ASSERT_FALSE(root.FindLayer("g", found));
    EXPECT_EQ(found->GetKind(), Node::KIND_GROUP);
    EXPECT_FALSE(root.FindLayer("g.a", found));
    EXPECT_EQ(found, leaf);
    // Cleared so the final null check cannot pass on the earlier result.
    found.reset();
    EXPECT_TRUE(root.FindLayer("g.a.x", found)) << "a leaf has no children";
    EXPECT_TRUE(root.FindLayer("g.b", found));
    EXPECT_TRUE(root.FindLayer("plain", found)) << "only layer nodes are answered";
    EXPECT_EQ(found, nullptr);
}

TEST_F(NavarelLayer, CollectLayersNamesTheNodeAndEverythingBelowIt)
{
    Node root;
    root.SetChild("g.a", LayerNode());
    root.SetChild("g.sub.b", LayerNode());
    root.SetChild("c", LayerNode());
    // Keys come out in sorted order by full name: top.c precedes top.g although c was added last.
    const auto names = [](const Node::CLayerMap& map) {
        std::vector<std::string> result;
        for (const auto& [name, node] : map) {
            result.push_back(name);
        }
        return result;
    };

    Node::CLayerMap collected;
    // Collecting g yields g itself, each descendant and the intermediate group g.sub, all under
    // their full dotted names.
    root.CollectLayers("g", collected);
    EXPECT_EQ(names(collected), (std::vector<std::string> {"g", "g.a", "g.sub", "g.sub.b"}));
    collected.clear();
    // A leaf collects only itself.
    root.CollectLayers("g.sub.b", collected);
    EXPECT_EQ(names(collected), (std::vector<std::string> {"g.sub.b"}));
    collected.clear();
    // An empty name starts below the root without listing the root, and the third argument
    // prefixes every collected name.
    root.CollectLayers("", collected, "top.");
    EXPECT_EQ(names(collected), (std::vector<std::string> {"top.c", "top.g", "top.g.a", "top.g.sub", "top.g.sub.b"}));
    collected.clear();
    // An unknown name collects nothing instead of failing.
    root.CollectLayers("x", collected);
    EXPECT_TRUE(collected.empty());
}

TEST_F(NavarelLayer, ApplyPropertiesEditsTheBackCopyOnly)
{
    auto node = LayerNode();
    // Values arrive as script strings; only visual ones reach the back copy, and the front stays
    // untouched until Commit.
    node->ApplyProperties(
        {{"id", "x"}, {"left", "10"}, {"xscale", "150"}, {"clip", "1,2,3"}, {"layermode", "add"}, {"draggable", "1"}});
    EXPECT_EQ(node->GetLeft(), 0);
    const IDisplayObject* back = node->GetBackHolder();
    EXPECT_EQ(back->GetLeft(), 10);
    // The script percentage 150 becomes 150 × 65536 / 100 = 98304.
    EXPECT_EQ(back->GetXScale(), 98304);
    EXPECT_EQ(back->GetLayerMode(), LAYER_MODE_ADD);
    EXPECT_EQ(back->GetClip().GetWidth(), 0) << "a clip of three fields is ignored";
    EXPECT_FALSE(node->GetDraggable()) << "draggable is not a visual property";
    node->Commit();
    EXPECT_EQ(node->GetLeft(), 10);
    // After Commit the front and back layer pointers are equal.
    EXPECT_EQ(node->GetFrontLayer(), node->GetBackLayer());
}

TEST_F(NavarelLayer, TweenSlotsAskTheRegisteredRegistry)
{
    {
        // No tween control exists yet, since control is declared below; added ids never count as
        // busy, and StopTweens still empties the list.
        Node lonely;
        lonely.AddTween(5);
        EXPECT_FALSE(lonely.IsBusy()) << "without a registry nothing runs";
        lonely.StopTweens();
        EXPECT_TRUE(lonely.GetTweens().empty());
    }

    CFakeTweenControl control;
    Node root;
    auto leaf = LayerNode();
    root.SetChild("g.a", leaf);
    // Committed so the shown state holds g.a, which the removal below relies on.
    root.Commit();
    leaf->AddTween(1);
    leaf->AddTween(2);
    // No id is running yet, so neither the leaf nor any ancestor is busy.
    EXPECT_FALSE(root.IsBusy());
    control.running = {2};
    EXPECT_TRUE(leaf->IsBusy());
    EXPECT_TRUE(root.IsBusy()) << "a group is busy while a child below it is";
    // Hiding the group in its back copy makes the root idle although tween 2 still runs.
    root.GetChild("g")->PrepareBack()->SetVisible(false);
    EXPECT_FALSE(root.IsBusy()) << "a hidden back state is never busy";

    // FinishTweens forwards every id in the order added, then empties the node's list.
    leaf->FinishTweens();
    EXPECT_EQ(control.finished, (std::vector<int> {1, 2}));
    EXPECT_TRUE(leaf->GetTweens().empty());
    EXPECT_FALSE(leaf->IsBusy());

    leaf->AddTween(3);
    leaf->StopTweens();
    EXPECT_EQ(control.stopped, (std::vector<int> {3}));
    leaf->AddTween(4);
    // Tween 4 stays on the node; it is stopped only when the node is destroyed, which happens at
    // the commit below once the front drops it.
    root.SetChild("g.a", nullptr);
    leaf.reset();
    EXPECT_EQ(control.stopped, (std::vector<int> {3})) << "the front state still holds the node";
    root.Commit();
    EXPECT_EQ(control.stopped, (std::vector<int> {3, 4})) << "a destroyed node stops its tweens";
}

TEST_F(NavarelLayer, RenderHookRunsBeforeEveryRenderOfTheShownState)
{
    auto hook = std::make_shared<CCountingHook>();
    // The third constructor argument attaches the hook.
    auto node = std::make_shared<Node>(MakeLayer(), nullptr, hook);
    const CMatrix2D identity;
    node->Render(identity, 255);
    node->Render(identity, 255);
    EXPECT_EQ(hook->refreshes, 2);
    // Neither RenderBack nor Update calls the hook, so the count stays at two.
    node->RenderBack(identity, 255);
    node->Update(identity, 255);
    EXPECT_EQ(hook->refreshes, 2);

    // Clone(true) keeps the same hook object rather than making a new one.
    auto copy = std::dynamic_pointer_cast<Node>(node->Clone(true));
    copy->SetScriptAlpha(3);
    copy->Render(identity, 255);
    EXPECT_EQ(hook->refreshes, 3) << "a copy shares the hook";
}

// The surface cache: every layer node gives back what it took once it is
// gone, however many copies of its layer it made.
class NavarelLayerCache : public NavarelLayer {
protected:
    // Writes an 8×6 32-bit image and an 8×6 8-bit mask, then registers a PNG loader so the surface
    // manager can load both by name.
    NavarelLayerCache()
    {
        WritePng("image.png", 8, 6, ISurface::PIXEL_BITS_32);
        WritePng("mask.png", 8, 6, ISurface::PIXEL_BITS_8);
        m_loaders.AddLoader(std::make_unique<CPng>());
    }
    void WritePng(const std::string& name, int width, int height, ISurface::PIXEL_BITS bits)
    {
        CSurface surface;
        EXPECT_FALSE(surface.Init(width, height, bits, 0));
        // The surface is encoded to PNG in memory and its bytes written as the named file; an
        // ASSERT failure inside this void helper returns from the helper only.
        surface.Fill(0x80402010u);
        CPngOutputBuffer png;
        ASSERT_FALSE(CPng().Save(&surface, png, -1));
        m_folder.WriteFile(name, std::string(reinterpret_cast<const char*>(png.data.get()), png.size));
    }
    // A node of a layer made the way lyc makes one: surfaces from the cache.
    std::shared_ptr<Node> CachedNode(bool withMask)
    {
        auto layer = std::make_shared<CLayer>(m_renderer, nullptr);
        // Each Get counts as one use of the cached surface, and the node has to return that use
        // when it is destroyed.
        layer->SetSurface(m_cache->Get("image.png"));
        if (withMask) {
            layer->SetMask(m_cache->Get("mask.png"));
        }
        // Passing the cache lets the node return its layer's surfaces to it.
        return std::make_shared<Node>(layer, m_cache);
    }
    // The number of users of a surface by name; a name that is not in use, even if it is still
    // cached, gives 0.
    int Users(const std::string& name)
    {
        const auto found = m_cache->GetInUse().find(name);
        return found == m_cache->GetInUse().end() ? 0 : m_cache->GetUserCount(found->second.get());
    }

    test::TemporaryGameFolder m_folder;
    CSurfaceFactory m_factory;
    CGraphicLoaders m_loaders {std::make_shared<CFileFactory>()};
    // Declared after the factory and loaders so both are constructed before they are handed to the
    // manager.
    std::shared_ptr<CSurfaceManager> m_cache = std::make_shared<CSurfaceManager>(m_factory, m_loaders, 1 << 20);
};

TEST_F(NavarelLayerCache, SurfacesAndMasksGoBackOnceWhenTheNodeIsDestroyed)
{
    Node root;
    root.SetChild("a", CachedNode(true));
    root.SetChild("b", CachedNode(false));
    // Nodes a and b each took image.png once; only a took the mask.
    root.Commit();
    EXPECT_EQ(Users("image.png"), 2);
    EXPECT_EQ(Users("mask.png"), 1);

    // An edit gives the node a back copy of its layer that shares the
    // surfaces; removing it before the commit destroys both copies at once.
    root.GetChild("a")->PrepareBack()->SetLeft(3);
    root.SetChild("a", nullptr);
    EXPECT_EQ(Users("image.png"), 2) << "the shown state keeps the node until the commit";
    root.Commit();
    // Destroying a, with both its front and back layer copies, returns its image use and its mask
    // use exactly once.
    EXPECT_EQ(Users("image.png"), 1);
    EXPECT_EQ(Users("mask.png"), 0);
    // A surface with no users stays in the cached set rather than being dropped.
    EXPECT_TRUE(m_cache->GetCached().contains("mask.png"));

    // The clone shares b's surfaces, but destroying it must not return b's uses.
    auto copy = root.GetChild("b")->Clone(true);
    copy.reset();
    EXPECT_EQ(Users("image.png"), 1) << "a copy of a node does not give back the original's surfaces";
    root.SetChild("b", nullptr);
    root.Commit();
    // Once b is gone nothing is in use, yet both files remain cached.
    EXPECT_TRUE(m_cache->GetInUse().empty());
    EXPECT_EQ(m_cache->GetCached().size(), 2u);
}

}  // namespace
}  // namespace navarel
