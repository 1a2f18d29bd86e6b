/*
 * Implements the double-buffered display tree. Each node has two holder slots and two children
 * maps, with index pairs naming the front and back slot of each. PrepareBack and
 * SeparateBackChildren split a shared slot on the first edit, and SetChild edits only the back
 * map. Commit commits the back children depth-first, frees the old front slots and points front at
 * back. A group's holder is a CPropertyHolder whose hooks call UpdateChildren and RenderChildren,
 * while UpdateBack and RenderBack raise m_backWalk so those hooks walk the back children instead.
 */
#include "DISPLAY/CProgressiveDisplayObjectSet.h"

#include "DISPLAY/VisualProperties.h"

#include <cassert>
#include <vector>

namespace navarel {

namespace {

bool IsNumericName(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A '-' is allowed only at index 0, so "-12" is numeric and "1-2" is not. The empty name
        // skips the loop and counts as numeric.
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-')) {
            return false;
        }
    }
    return true;
}

// Splits a dotted path at its first dot.
void SplitPath(std::string_view path, std::string_view& head, std::string_view& rest, bool& hasRest)
{
    // "a.b.c" gives head "a" and rest "b.c". "a." gives head "a", an empty rest and hasRest true.
    // "a" gives hasRest false.
    const std::size_t dot = path.find('.');
    hasRest = dot != std::string_view::npos;
    head = hasRest ? path.substr(0, dot) : path;
    rest = hasRest ? path.substr(dot + 1) : std::string_view();
}

}  // namespace

bool ChildNameLess::operator()(std::string_view left, std::string_view right) const
{
    const bool leftNumeric = IsNumericName(left);
    const bool rightNumeric = IsNumericName(right);
    if (leftNumeric && rightNumeric) {
        // Two numeric names compare by their ParseDecimal values, so "2" sorts before "10"
        // although "10" is smaller as bytes.
        return ParseDecimal(left) < ParseDecimal(right);
    }
    if (leftNumeric != rightNumeric) {
        // With mixed kinds, the numeric name is always the lesser, so "5" precedes "a" and "a"
        // never precedes "5".
        return leftNumeric;
    }
    return left < right;
}

std::shared_ptr<IDisplayObject> CProgressiveDisplayObjectSet::CPropertyHolder::Clone(bool copyValues) const
{
    if (copyValues) {
        // The copy keeps the property values and m_owner, so it still walks the same node's
        // children.
        return std::make_shared<CPropertyHolder>(*this);
    }
    // A fresh holder with default values, bound to the same owner.
    return std::make_shared<CPropertyHolder>(*m_owner);
}

void CProgressiveDisplayObjectSet::CPropertyHolder::OnUpdate(const CMatrix2D& world, float alpha, int)
{
    // The dirty argument is unused. The children get the group's own world matrix and alpha.
    m_owner->UpdateChildren(world, alpha);
}

void CProgressiveDisplayObjectSet::CPropertyHolder::OnRender(const CMatrix2D& world, float alpha, int)
{
    m_owner->RenderChildren(world, alpha);
}

CProgressiveDisplayObjectSet::CProgressiveDisplayObjectSet()
{
    // Slot 1 stays empty until PrepareBack fills it.
    m_holders[0] = std::make_shared<CPropertyHolder>(*this);
}

CProgressiveDisplayObjectSet::CProgressiveDisplayObjectSet(std::shared_ptr<IDisplayObject> object) : m_kind(KIND_OBJECT)
{
    assert(object != nullptr);
    m_holders[0] = std::move(object);
}

std::shared_ptr<IDisplayObject> CProgressiveDisplayObjectSet::Clone(bool copyValues) const
{
    // Without copyValues the result is an empty group, even when a leaf is cloned.
    std::shared_ptr<CProgressiveDisplayObjectSet> node = CreateGroup();
    if (copyValues) {
        CopyStateTo(*node);
    }
    return node;
}

std::shared_ptr<CProgressiveDisplayObjectSet> CProgressiveDisplayObjectSet::CreateGroup() const
{
    return std::make_shared<CProgressiveDisplayObjectSet>();
}

void CProgressiveDisplayObjectSet::CopyStateTo(CProgressiveDisplayObjectSet& target) const
{
    target.m_kind = m_kind;
    // Holders and children are shared pointers, so the target shares the same holder objects and
    // child nodes. A shared CPropertyHolder still walks this node's children.
    target.m_holders = m_holders;
    target.m_children = m_children;
    target.m_frontHolder = m_frontHolder;
    target.m_backHolder = m_backHolder;
    target.m_frontChildren = m_frontChildren;
    target.m_backChildren = m_backChildren;
}

void CProgressiveDisplayObjectSet::Update(const CMatrix2D& parent, float parentAlpha)
{
    // Only the front holder is drawn, so back edits stay invisible until Commit.
    m_holders[m_frontHolder]->Update(parent, parentAlpha);
}

void CProgressiveDisplayObjectSet::Render(const CMatrix2D& parent, float parentAlpha)
{
    m_holders[m_frontHolder]->Render(parent, parentAlpha);
}

void CProgressiveDisplayObjectSet::SetLeft(int value)
{
    // SetBoth writes the front holder and a distinct back holder, so these setters change both
    // states at once instead of waiting for Commit.
    SetBoth([value](IDisplayObject& o) { o.SetLeft(value); });
}

void CProgressiveDisplayObjectSet::SetTop(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetTop(value); });
}

void CProgressiveDisplayObjectSet::SetAlpha(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetAlpha(value); });
}

void CProgressiveDisplayObjectSet::SetAnchorX(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetAnchorX(value); });
}

void CProgressiveDisplayObjectSet::SetAnchorY(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetAnchorY(value); });
}

void CProgressiveDisplayObjectSet::SetXScale(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetXScale(value); });
}

void CProgressiveDisplayObjectSet::SetYScale(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetYScale(value); });
}

void CProgressiveDisplayObjectSet::SetRotate(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetRotate(value); });
}

void CProgressiveDisplayObjectSet::SetReverseX(bool value)
{
    SetBoth([value](IDisplayObject& o) { o.SetReverseX(value); });
}

void CProgressiveDisplayObjectSet::SetReverseY(bool value)
{
    SetBoth([value](IDisplayObject& o) { o.SetReverseY(value); });
}

void CProgressiveDisplayObjectSet::SetClip(const IRect& clip)
{
    SetBoth([&clip](IDisplayObject& o) { o.SetClip(clip); });
}

void CProgressiveDisplayObjectSet::SetLayerMode(int value)
{
    SetBoth([value](IDisplayObject& o) { o.SetLayerMode(value); });
}

void CProgressiveDisplayObjectSet::SetVisible(bool value)
{
    SetBoth([value](IDisplayObject& o) { o.SetVisible(value); });
}

void CProgressiveDisplayObjectSet::UpdateBack(const CMatrix2D& parent, float parentAlpha)
{
    // UpdateChildren reads the flag through the holder's hooks. It is lowered afterwards so the
    // next front walk is unaffected.
    m_backWalk = true;
    m_holders[m_backHolder]->Update(parent, parentAlpha);
    m_backWalk = false;
}

void CProgressiveDisplayObjectSet::RenderBack(const CMatrix2D& parent, float parentAlpha)
{
    m_backWalk = true;
    m_holders[m_backHolder]->Render(parent, parentAlpha);
    m_backWalk = false;
}

bool CProgressiveDisplayObjectSet::FindChild(
    std::string_view path, std::shared_ptr<CProgressiveDisplayObjectSet>& out) const
{
    std::string_view head;
    std::string_view rest;
    bool hasRest = false;
    SplitPath(path, head, rest, hasRest);
    const ChildMap& children = GetBackChildren();
    const auto found = children.find(head);
    if (found == children.end()) {
        // Paths are resolved in the back state. True means no child was found.
        return true;
    }
    if (!hasRest) {
        out = found->second;
        return false;
    }
    // A non-group cannot hold children, so "leaf.x" fails here.
    if (found->second->GetKind() != KIND_GROUP) {
        return true;
    }
    return found->second->FindChild(rest, out);
}

CProgressiveDisplayObjectSet* CProgressiveDisplayObjectSet::GetChild(std::string_view path) const
{
    std::shared_ptr<CProgressiveDisplayObjectSet> child;
    return FindChild(path, child) ? nullptr : child.get();
}

IDisplayObject* CProgressiveDisplayObjectSet::PrepareBack()
{
    // On the first call since a commit, back moves to the other slot holding a value copy of the
    // front holder. Example: front 0 and back 0 make back 1, with m_holders[1] a clone of
    // m_holders[0]. Later calls return the same copy.
    if (m_frontHolder == m_backHolder) {
        m_backHolder = 1 - m_frontHolder;
        m_holders[m_backHolder] = m_holders[m_frontHolder]->Clone(true);
    }
    return m_holders[m_backHolder].get();
}

void CProgressiveDisplayObjectSet::SeparateBackChildren()
{
    if (m_frontChildren == m_backChildren) {
        m_backChildren = 1 - m_frontChildren;
        // The map copy shares child nodes with the front map. Only membership is separated; each
        // child stages its own edits.
        m_children[m_backChildren] = m_children[m_frontChildren];
    }
}

void CProgressiveDisplayObjectSet::SetChild(std::string_view path, std::shared_ptr<CProgressiveDisplayObjectSet> child)
{
    // The scene is marked even when the edit turns out to do nothing.
    CSceneChanges::Mark();
    SeparateBackChildren();
    ChildMap& children = m_children[m_backChildren];
    std::string_view head;
    std::string_view rest;
    bool hasRest = false;
    SplitPath(path, head, rest, hasRest);
    auto found = children.find(head);
    if (!hasRest) {
        // A null child removes the entry. An absent name is ignored.
        if (child == nullptr) {
            if (found != children.end()) {
                children.erase(found);
            }
        } else if (found != children.end()) {
            found->second = std::move(child);
        } else {
            children.emplace(std::string(head), std::move(child));
        }
        return;
    }
    if (found == children.end()) {
        // Removing below a group that does not exist has nothing to do.
        if (child == nullptr) {
            return;
        }
        // Clone(false) makes an empty group of the node's own class. Example: SetChild("a.b", x)
        // with no "a" creates group "a" and then sets "b" inside it.
        auto group = std::dynamic_pointer_cast<CProgressiveDisplayObjectSet>(Clone(false));
        found = children.emplace(std::string(head), std::move(group)).first;
    } else if (found->second->GetKind() != KIND_GROUP) {
        return;
    }
    // The group may still be shared with the front map, but its SetChild edits only its own back
    // children, so the front keeps the old set until Commit.
    found->second->SetChild(rest, std::move(child));
}

void CProgressiveDisplayObjectSet::Commit()
{
    // Children are committed from the back map, the one about to be published. Children removed
    // from it are not committed.
    for (const auto& [name, child] : m_children[m_backChildren]) {
        child->Commit();
    }
    if (m_frontHolder != m_backHolder || m_frontChildren != m_backChildren) {
        CSceneChanges::Mark();
    }
    if (m_frontHolder != m_backHolder) {
        // The freed slot is where the next PrepareBack puts its copy.
        m_holders[m_frontHolder].reset();
    }
    if (m_frontChildren != m_backChildren) {
        m_children[m_frontChildren].clear();
    }
    m_frontHolder = m_backHolder;
    m_frontChildren = m_backChildren;
}

void CProgressiveDisplayObjectSet::UpdateChildren(const CMatrix2D& world, float alpha)
{
    // Event handlers run inside the update walk and may edit or even commit
    // the tree, so the walk holds its own references to the children.
    const bool back = m_backWalk;
    // The flag is read once, because handlers run during the walk.
    const ChildMap& children = m_children[back ? m_backChildren : m_frontChildren];
    std::vector<std::shared_ptr<CProgressiveDisplayObjectSet>> nestedWalk;
    // A nested walk on this node gets a local list, since appending to m_walkList while it is
    // iterated would invalidate the outer loop.
    const bool nested = m_walking;
    auto& walk = nested ? nestedWalk : m_walkList;
    m_walking = true;
    for (const auto& [name, child] : children) {
        walk.push_back(child);
    }
    // The list holds references, so a handler removing a child from the map neither destroys it
    // nor breaks this loop.
    for (const auto& child : walk) {
        if (back) {
            child->UpdateBack(world, alpha);
        } else {
            child->Update(world, alpha);
        }
    }
    // The children are let go now; only the list's capacity stays.
    walk.clear();
    // Restoring the old value keeps an outer walk marked as running.
    m_walking = nested;
}

void CProgressiveDisplayObjectSet::RenderChildren(const CMatrix2D& world, float alpha)
{
    // Unlike UpdateChildren, rendering iterates the map directly.
    if (m_backWalk) {
        for (const auto& [name, child] : m_children[m_backChildren]) {
            child->RenderBack(world, alpha);
        }
        return;
    }
    for (const auto& [name, child] : m_children[m_frontChildren]) {
        child->Render(world, alpha);
    }
}

void CollectLayers(const CProgressiveDisplayObjectSet& start, std::string_view path,
    std::map<std::string, CProgressiveDisplayObjectSet*>& out, const std::string& prefix)
{
    if (path.empty()) {
        for (const auto& [name, child] : start.GetBackChildren()) {
            // Example: empty prefix, with group "a" holding "b", yields out["a"] and out["a.b"].
            const std::string fullName = prefix + name;
            out[fullName] = child.get();
            if (child->GetKind() == CProgressiveDisplayObjectSet::KIND_GROUP) {
                CollectLayers(*child, {}, out, fullName + ".");
            }
        }
        return;
    }
    CProgressiveDisplayObjectSet* child = start.GetChild(path);
    if (child == nullptr) {
        return;
    }
    // A non-empty path is stored under the path as given, and prefix is not used.
    const std::string fullName(path);
    out[fullName] = child;
    if (child->GetKind() == CProgressiveDisplayObjectSet::KIND_GROUP) {
        CollectLayers(*child, {}, out, fullName + ".");
    }
}

}  // namespace navarel
