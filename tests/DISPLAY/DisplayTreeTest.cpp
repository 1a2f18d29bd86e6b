/*
 * Tests of the display tree, where each CProgressiveDisplayObjectSet node holds an object, a layer
 * or a group of named children. Each node has a front state that Render draws and a back state
 * that edits go to until Commit. CNamedObject is a leaf that appends its name and left position to
 * a shared log whenever it is drawn, so comparing the log shows draw order and which state was
 * drawn. The tests cover child-name order, dotted paths that create groups, copy-on-write between
 * the two states, release of old copies on Commit, group placement and fading, and layer nodes
 * that clone their layer.
 */
#include "DISPLAY/CProgressiveLayerSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

using Node = CProgressiveDisplayObjectSet;

// A leaf object that writes its name into a shared log when drawn.
class CNamedObject : public CDisplayObject {
public:
    // Keeps only a pointer to the log, so the log must outlive this object and every clone made
    // from it.
    CNamedObject(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log) { }
    // Builds a new object with the same name and log; with copyValues it then assigns every field
    // over it, including the base CDisplayObject part and the last render arguments.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override
    {
        auto copy = std::make_shared<CNamedObject>(m_name, *m_log);
        if (copyValues) {
            *copy = *this;
        }
        return copy;
    }
    // lastAlpha and lastWorld hold the arguments of the latest OnRender, so a test can see what a
    // parent group passed down.
    float lastAlpha = 0;
    CMatrix2D lastWorld;

protected:
    void OnRender(const CMatrix2D& world, float alpha, int) override
    {
        lastAlpha = alpha;
        lastWorld = world;
        // The entry is name@left, e.g. "new@7" after SetLeft(7), which shows both which copy was
        // drawn and with what position.
        m_log->push_back(m_name + "@" + std::to_string(GetLeft()));
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};

// Wraps a CNamedObject in a node of its own, ready to attach under a name with SetChild.
std::shared_ptr<Node> Leaf(const std::string& name, std::vector<std::string>& log)
{
    return std::make_shared<Node>(std::make_shared<CNamedObject>(name, log));
}

TEST(ChildNameLess, NumericNamesByValueOthersAsBytes)
{
    const ChildNameLess less;
    EXPECT_TRUE(less("2", "10"));
    EXPECT_TRUE(less("10", "9a"));
    EXPECT_TRUE(less("9a", "b"));
    EXPECT_TRUE(less("-5", "3"));
    // Neither "01" < "1" nor "1" < "01", so the two names are equivalent keys; the sibling test
    // relies on this.
    EXPECT_FALSE(less("01", "1"));
    EXPECT_FALSE(less("1", "01"));
    EXPECT_TRUE(less("", "1"));
    // Numeric names precede every other name, so the order stays transitive
    // with mixed names: 2 < 10 < 1a, and 2 < 1a as well.
    EXPECT_TRUE(less("10", "1a"));
    EXPECT_TRUE(less("2", "1a"));
    EXPECT_FALSE(less("1a", "2"));
}

TEST(DisplayTree, SiblingsDrawInChildNameOrder)
{
    std::vector<std::string> log;
    Node root;
    for (const char* name : {"b", "10", "9a", "2", "1"}) {
        root.SetChild(name, Leaf(name, log));
    }
    root.Commit();
    root.Render(CMatrix2D(), 255);
    // "1", "2" and "10" come first in value order, then "9a" and "b" in byte order; none has been
    // moved, so every left is 0.
    EXPECT_EQ(log, (std::vector<std::string> {"1@0", "2@0", "10@0", "9a@0", "b@0"}));
    // "01" is equivalent to "1", so it replaces that child instead of adding a sixth one.
    root.SetChild("01", Leaf("one", log));
    EXPECT_EQ(root.GetBackChildren().size(), 5u);
}

TEST(DisplayTree, DottedPathCreatesGroupsOfTheNodesOwnClass)
{
    std::vector<std::string> log;
    CProgressiveLayerSet root;
    root.SetChild("a.b", Leaf("x", log));
    // The intermediate "a" did not exist; SetChild created it as a group on the way to "b".
    CProgressiveDisplayObjectSet* group = root.GetChild("a");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetKind(), Node::KIND_GROUP);
    EXPECT_NE(dynamic_cast<CProgressiveLayerSet*>(group), nullptr);
    EXPECT_NE(root.GetChild("a.b"), nullptr);

    CProgressiveLayerSet other;
    // A null child on a path that does not exist creates no intermediate group.
    other.SetChild("a.b", nullptr);
    EXPECT_TRUE(other.GetBackChildren().empty());
}

TEST(DisplayTree, PathsDoNotDescendIntoLeaves)
{
    std::vector<std::string> log;
    Node root;
    root.SetChild("a", Leaf("a", log));
    std::shared_ptr<Node> found;
    // "a" is a leaf, so the path cannot go below it: FindChild returns true here while GetChild
    // yields null.
    EXPECT_TRUE(root.FindChild("a.b", found));
    EXPECT_EQ(root.GetChild("a.b"), nullptr);
    EXPECT_EQ(root.GetChild("missing"), nullptr);
    // For the existing leaf FindChild returns false and still hands back that node in found.
    EXPECT_FALSE(root.FindChild("a", found));
    EXPECT_EQ(found.get(), root.GetChild("a"));
    root.SetChild("a.b", Leaf("b", log));
    // Setting a child below a leaf leaves "a" an object node rather than turning it into a group.
    EXPECT_EQ(root.GetChild("a")->GetKind(), Node::KIND_OBJECT);
}

TEST(DisplayTree, EditsStayInTheBackStateUntilCommit)
{
    std::vector<std::string> log;
    Node root;
    root.SetChild("1", Leaf("old", log));
    root.Commit();

    // The replacement and the addition go to the back state; the front still holds "old".
    root.SetChild("1", Leaf("new", log));
    root.SetChild("2", Leaf("added", log));
    auto* group = root.GetChild("1");
    // PrepareBack returns the back object of the node, so this move changes only the back state.
    dynamic_cast<CNamedObject&>(*group->PrepareBack()).SetLeft(7);
    root.Render(CMatrix2D(), 255);
    EXPECT_EQ(log, (std::vector<std::string> {"old@0"}));
    log.clear();
    // RenderBack draws the back state, so edits can be seen before they are committed.
    root.RenderBack(CMatrix2D(), 255);
    EXPECT_EQ(log, (std::vector<std::string> {"new@7", "added@0"}));
    log.clear();
    root.Commit();
    root.Render(CMatrix2D(), 255);
    EXPECT_EQ(log, (std::vector<std::string> {"new@7", "added@0"}));
}

TEST(DisplayTree, CopyOnWriteCopiesOnlyWhatIsEdited)
{
    std::vector<std::string> log;
    Node root;
    root.SetChild("g.a", Leaf("a", log));
    root.SetChild("g.b", Leaf("b", log));
    root.Commit();
    Node* g = root.GetChild("g");
    Node* a = root.GetChild("g.a");
    Node* b = root.GetChild("g.b");
    // Right after Commit both states share one child map and one holder.
    EXPECT_TRUE(root.AreChildrenShared());
    EXPECT_TRUE(g->IsHolderShared());

    // A property edit of one leaf copies that leaf's object only.
    IDisplayObject* front = a->GetBackHolder();
    // The first PrepareBack clones the front object for the back state; the second call below
    // returns the same copy.
    IDisplayObject* back = a->PrepareBack();
    EXPECT_NE(front, back);
    EXPECT_EQ(a->PrepareBack(), back);
    // Only the edited leaf is copied: its sibling and its parent group stay shared.
    EXPECT_TRUE(b->IsHolderShared());
    EXPECT_TRUE(g->IsHolderShared());
    EXPECT_TRUE(g->AreChildrenShared());
    back->SetLeft(3);
    // GetLeft reads the front state, which still has 0.
    EXPECT_EQ(a->GetLeft(), 0);

    // Setters of the node itself write both states.
    a->SetTop(9);
    EXPECT_EQ(a->GetTop(), 9);
    EXPECT_EQ(a->GetBackHolder()->GetTop(), 9);

    // Removing b separates g's children; the sibling reference is shared.
    root.SetChild("g.b", nullptr);
    // Removing b gives g a back child map of its own. The front keeps both children, and the back
    // entry for a is the same node pointer, not a copy.
    EXPECT_FALSE(g->AreChildrenShared());
    EXPECT_EQ(g->GetFrontChildren().size(), 2u);
    EXPECT_EQ(g->GetBackChildren().size(), 1u);
    EXPECT_EQ(g->GetBackChildren().begin()->second.get(), a);
}

TEST(DisplayTree, CommitReleasesTheOldCopies)
{
    std::vector<std::string> log;
    Node root;
    std::weak_ptr<Node> removed;
    {
        auto leaf = Leaf("gone", log);
        removed = leaf;
        root.SetChild("1", std::move(leaf));
    }
    root.Commit();
    root.SetChild("1", nullptr);
    // The leaf is still referenced by the front state even though the back state dropped it.
    EXPECT_FALSE(removed.expired());  // the front state still shows it
    root.Commit();
    // After the second Commit no state holds the leaf, so its last reference is gone.
    EXPECT_TRUE(removed.expired());
    EXPECT_TRUE(root.AreChildrenShared());

    auto object = std::make_shared<CNamedObject>("x", log);
    std::weak_ptr<CNamedObject> original = object;
    // The node now owns the only strong reference to the object.
    Node node(std::move(object));
    // The clone made here becomes the front at Commit, which drops the original.
    node.PrepareBack()->SetLeft(5);
    EXPECT_FALSE(original.expired());
    node.Commit();
    EXPECT_TRUE(original.expired());
    EXPECT_TRUE(node.IsHolderShared());
    EXPECT_EQ(node.GetLeft(), 5);
}

TEST(DisplayTree, GroupPropertiesPlaceAndFadeTheirChildren)
{
    std::vector<std::string> log;
    Node root;
    auto leaf = std::make_shared<CNamedObject>("x", log);
    root.SetChild("g.x", std::make_shared<Node>(leaf));
    root.Commit();
    Node* g = root.GetChild("g");
    // These setters write both states, so the render below sees them without a Commit.
    g->SetLeft(40);
    g->SetAlpha(51);
    root.Render(CMatrix2D(), 255);
    // The group's left of 40 reaches the leaf as the translation of its world matrix; a parent
    // alpha of 255 leaves the group's 51 unchanged at the leaf.
    EXPECT_FLOAT_EQ(leaf->lastWorld.GetTx(), 40);
    EXPECT_FLOAT_EQ(leaf->lastAlpha, 51);

    // A group scaled to 0 hides its whole subtree.
    log.clear();
    // With scale 0 the leaf's OnRender is not called at all, so nothing is logged.
    g->SetXScale(0);
    root.Render(CMatrix2D(), 255);
    EXPECT_TRUE(log.empty());
}

TEST(DisplayTree, LayerNodeClonesItsLayerForTheBackState)
{
    // A minimal ILayer that stores only a click threshold and a click handler; Clone copies just
    // those two fields when copyValues is set.
    class CFakeLayer : public CDisplayObject, public ILayer {
    public:
        std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override
        {
            auto copy = std::make_shared<CFakeLayer>();
            if (copyValues) {
                copy->m_threshold = m_threshold;
                copy->m_handler = m_handler;
            }
            return copy;
        }
        ISurface* GetSurface() const override { return nullptr; }
        ISurface* GetMask() const override { return nullptr; }
        int GetClickableThreshold() const override { return m_threshold; }
        bool GetDraggable() const override { return false; }
        LayerHandler GetOnClick() const override { return m_handler; }
        LayerHandler GetOnRollover() const override { return {}; }
        LayerHandler GetOnRollout() const override { return {}; }
        LayerHandler GetOnDragIn() const override { return {}; }
        LayerHandler GetOnDrag() const override { return {}; }
        LayerHandler GetOnDragOut() const override { return {}; }
        void SetSurface(std::shared_ptr<ISurface>) override { }
        void SetMask(std::shared_ptr<ISurface>) override { }
        void MarkContentChanged() override { }
        void SetClickableThreshold(int value) override { m_threshold = value; }
        void SetDraggable(bool) override { }
        void SetOnClick(LayerHandler handler) override { m_handler = std::move(handler); }
        void ClearOnClick() override { m_handler = nullptr; }
        void SetOnRollover(LayerHandler) override { }
        void ClearOnRollover() override { }
        void SetOnRollout(LayerHandler) override { }
        void ClearOnRollout() override { }
        void SetOnDragIn(LayerHandler) override { }
        void ClearOnDragIn() override { }
        void SetOnDrag(LayerHandler) override { }
        void ClearOnDrag() override { }
        void SetOnDragOut(LayerHandler) override { }
        void ClearOnDragOut() override { }
        void BeginDrag() override { }

    private:
        int m_threshold = 0;
        LayerHandler m_handler;
    };

    auto layer = std::make_shared<CFakeLayer>();
    CProgressiveLayerSet node(layer);
    // A node built from a layer reports KIND_LAYER instead of KIND_OBJECT.
    EXPECT_EQ(node.GetKind(), Node::KIND_LAYER);
    int clicks = 0;
    // The handler is set before PrepareBack, so the back copy must get it through Clone.
    node.SetOnClick([&clicks] { ++clicks; });
    IDisplayObject* back = node.PrepareBack();
    EXPECT_NE(back, layer.get());
    EXPECT_EQ(back, node.GetBackLayer());
    // Handlers travel into the back copy, and setters reach both states.
    node.GetBackLayer()->GetOnClick()();
    EXPECT_EQ(clicks, 1);
    node.SetClickableThreshold(77);
    EXPECT_EQ(layer->GetClickableThreshold(), 77);
    EXPECT_EQ(node.GetBackLayer()->GetClickableThreshold(), 77);

    std::weak_ptr<CFakeLayer> old = layer;
    // Dropping the test's own reference leaves the node as the only owner, so Commit can release
    // the old front.
    layer.reset();
    node.Commit();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(node.GetFrontLayer(), back);

    // A group node has no layer: layer setters have no effect, and getters give 0, null and an
    // empty handler.
    CProgressiveLayerSet group;
    group.SetClickableThreshold(5);
    EXPECT_EQ(group.GetClickableThreshold(), 0);
    EXPECT_EQ(group.GetSurface(), nullptr);
    EXPECT_FALSE(group.GetOnClick());
}

}  // namespace
}  // namespace navarel
