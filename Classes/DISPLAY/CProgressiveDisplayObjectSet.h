#pragma once

#include "DISPLAY/CDisplayObject.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// Sibling order of the display tree, and so the order siblings are drawn in.
// Numeric names (decimal digits, the first character may be "-"; the empty
// name counts as numeric) compare by value, so "2" precedes "10" and "01" and
// "1" are one key; other names compare as byte strings. Numeric names come
// before all others, which keeps the order a strict weak ordering when both
// kinds of names are mixed.
struct ChildNameLess {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

// One node of the staged display tree. Every node has a front state (what is
// shown) and a back state (what scripts edit); both share storage until the
// first edit of the back state (copy-on-write) and are joined again by Commit.
// A group node owns its display properties in a property holder and has
// children; a leaf shows one given display object.
class CProgressiveDisplayObjectSet : public virtual IDisplayObject {
public:
    enum Kind : int { KIND_GROUP = 0, KIND_OBJECT = 1, KIND_LAYER = 2 };

    using ChildMap = std::map<std::string, std::shared_ptr<CProgressiveDisplayObjectSet>, ChildNameLess>;

    // The holder of a group node's own properties; its hooks walk the
    // node's children with the group's world matrix and opacity.
    class CPropertyHolder : public CDisplayObject {
    public:
        explicit CPropertyHolder(CProgressiveDisplayObjectSet& owner) : m_owner(&owner) { }
        CPropertyHolder(const CPropertyHolder&) = default;

        std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;

    protected:
        void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
        void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

    private:
        CProgressiveDisplayObjectSet* m_owner = nullptr;
    };

    // A group with a fresh property holder.
    CProgressiveDisplayObjectSet();
    // A leaf showing object.
    explicit CProgressiveDisplayObjectSet(std::shared_ptr<IDisplayObject> object);
    CProgressiveDisplayObjectSet(const CProgressiveDisplayObjectSet&) = delete;
    CProgressiveDisplayObjectSet& operator=(const CProgressiveDisplayObjectSet&) = delete;
    ~CProgressiveDisplayObjectSet() override = default;

    // The IDisplayObject part reads the front holder and writes the front
    // holder and, when it is a different object, the back holder.
    int GetLeft() const override { return Front().GetLeft(); }
    int GetTop() const override { return Front().GetTop(); }
    int GetRight() const override { return Front().GetRight(); }
    int GetBottom() const override { return Front().GetBottom(); }
    int GetWidth() const override { return Front().GetWidth(); }
    int GetHeight() const override { return Front().GetHeight(); }
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void Render(const CMatrix2D& parent, float parentAlpha) override;
    int GetAlpha() const override { return Front().GetAlpha(); }
    int GetAnchorX() const override { return Front().GetAnchorX(); }
    int GetAnchorY() const override { return Front().GetAnchorY(); }
    int GetXScale() const override { return Front().GetXScale(); }
    int GetYScale() const override { return Front().GetYScale(); }
    int GetRotate() const override { return Front().GetRotate(); }
    bool GetReverseX() const override { return Front().GetReverseX(); }
    bool GetReverseY() const override { return Front().GetReverseY(); }
    const IRect& GetClip() const override { return Front().GetClip(); }
    int GetLayerMode() const override { return Front().GetLayerMode(); }
    bool GetVisible() const override { return Front().GetVisible(); }
    int GetPendingDirty() const override { return Front().GetPendingDirty(); }
    void SetLeft(int value) override;
    void SetTop(int value) override;
    void SetAlpha(int value) override;
    void SetAnchorX(int value) override;
    void SetAnchorY(int value) override;
    void SetXScale(int value) override;
    void SetYScale(int value) override;
    void SetRotate(int value) override;
    void SetReverseX(bool value) override;
    void SetReverseY(bool value) override;
    void SetClip(const IRect& clip) override;
    void SetLayerMode(int value) override;
    void SetVisible(bool value) override;

    // Walks of the back state: the same rules as Update and Render.
    virtual void UpdateBack(const CMatrix2D& parent, float parentAlpha);
    virtual void RenderBack(const CMatrix2D& parent, float parentAlpha);
    virtual int GetKind() const { return m_kind; }
    // Dotted paths ("a.b" is the child b of the child a) in the back state.
    // FindChild answers the child when found; true when there is none.
    [[nodiscard]] virtual bool FindChild(std::string_view path, std::shared_ptr<CProgressiveDisplayObjectSet>& out) const;
    virtual CProgressiveDisplayObjectSet* GetChild(std::string_view path) const;
    virtual const ChildMap& GetFrontChildren() const { return m_children[m_frontChildren]; }
    virtual const ChildMap& GetBackChildren() const { return m_children[m_backChildren]; }
    virtual IDisplayObject* GetBackHolder() const { return m_holders[m_backHolder].get(); }
    // The back holder, made a private copy of the front one first when both
    // states still share it. Script edits go to the object returned.
    virtual IDisplayObject* PrepareBack();
    // Adds, replaces or (with an empty child) removes a child of the back
    // state; intermediate groups of a dotted path are created as needed.
    virtual void SetChild(std::string_view path, std::shared_ptr<CProgressiveDisplayObjectSet> child);
    // Publishes the back state of this node and every node below it.
    virtual void Commit();
    virtual void UpdateChildren(const CMatrix2D& world, float alpha);
    virtual void RenderChildren(const CMatrix2D& world, float alpha);

    bool IsHolderShared() const { return m_frontHolder == m_backHolder; }
    bool AreChildrenShared() const { return m_frontChildren == m_backChildren; }

protected:
    // A new, empty group of the most derived class, for Clone.
    virtual std::shared_ptr<CProgressiveDisplayObjectSet> CreateGroup() const;
    // Copies kind, holders, children and indices into a fresh node.
    void CopyStateTo(CProgressiveDisplayObjectSet& target) const;
    IDisplayObject& Front() const { return *m_holders[m_frontHolder]; }
    // Runs a setter on the front holder and on a distinct back holder.
    template <typename Setter> void SetBoth(Setter&& setter);
    // Gives the back state its own children map when it still shares the
    // front one.
    void SeparateBackChildren();

    int m_kind = KIND_GROUP;
    std::array<std::shared_ptr<IDisplayObject>, 2> m_holders;
    std::array<ChildMap, 2> m_children;
    int m_frontHolder = 0;
    int m_backHolder = 0;
    int m_frontChildren = 0;
    int m_backChildren = 0;
    bool m_backWalk = false;
    // The references the update walk holds to the children, kept between
    // frames so a frame's walk allocates nothing; a walk that starts while
    // one runs on this node takes a list of its own.
    std::vector<std::shared_ptr<CProgressiveDisplayObjectSet>> m_walkList;
    bool m_walking = false;
};

// Collects what a dotted path reaches in the back state: the node itself and,
// when it is a group, every node below it, under their full dotted names
// (out[path] and out[path + "." + name]...). An empty path collects every
// node below start, under prefix + name.
void CollectLayers(const CProgressiveDisplayObjectSet& start, std::string_view path,
    std::map<std::string, CProgressiveDisplayObjectSet*>& out, const std::string& prefix = {});

template <typename Setter> void CProgressiveDisplayObjectSet::SetBoth(Setter&& setter)
{
    setter(*m_holders[m_frontHolder]);
    if (m_holders[m_backHolder] != m_holders[m_frontHolder]) {
        setter(*m_holders[m_backHolder]);
    }
}

}  // namespace navarel
