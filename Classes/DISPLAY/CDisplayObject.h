#pragma once

#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/CRect.h"
#include "DISPLAY/IDisplayObject.h"
#include "DISPLAY/SceneChanges.h"

namespace navarel {

// The common display object: stores the visual properties, turns them into a
// world matrix and an effective opacity during a walk, and hands both to
// the two hooks that subclasses override to update and draw their content.
class CDisplayObject : public virtual IDisplayObject {
public:
    static constexpr int kFullScale = 65536;

    CDisplayObject() = default;
    CDisplayObject(const CDisplayObject&) = default;
    CDisplayObject& operator=(const CDisplayObject&) = default;

    int GetLeft() const override { return m_left; }
    int GetTop() const override { return m_top; }
    int GetRight() const override { return 0; }
    int GetBottom() const override { return 0; }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    void Update(const CMatrix2D& parent, float parentAlpha) override;
    void Render(const CMatrix2D& parent, float parentAlpha) override;
    int GetAlpha() const override { return m_alpha; }
    int GetAnchorX() const override { return m_anchorX; }
    int GetAnchorY() const override { return m_anchorY; }
    int GetXScale() const override { return m_xScale; }
    int GetYScale() const override { return m_yScale; }
    int GetRotate() const override { return m_rotate; }
    bool GetReverseX() const override { return m_reverseX; }
    bool GetReverseY() const override { return m_reverseY; }
    const IRect& GetClip() const override { return m_clip; }
    int GetLayerMode() const override { return m_layerMode; }
    bool GetVisible() const override { return m_visible; }
    int GetPendingDirty() const override;
    void SetLeft(int value) override;
    void SetTop(int value) override;
    void SetAlpha(int value) override;
    void SetAnchorX(int value) override;
    void SetAnchorY(int value) override;
    void SetXScale(int value) override;
    void SetYScale(int value) override;
    // Reduces the angle modulo 360, keeping its sign.
    void SetRotate(int value) override;
    void SetReverseX(bool value) override;
    void SetReverseY(bool value) override;
    void SetClip(const IRect& clip) override;
    void SetLayerMode(int value) override;
    void SetVisible(bool value) override;

    const CMatrix2D& GetWorldMatrix() const { return m_world; }
    int GetDirty() const { return m_dirty; }

protected:
    // Applies this object's local transform to m, which holds the parent's
    // world matrix on entry.
    virtual void ComposeTransform(CMatrix2D& m);
    virtual void Traverse(const CMatrix2D& parent, float parentAlpha, bool render);
    virtual void OnUpdate(const CMatrix2D& world, float alpha, int dirty);
    virtual void OnRender(const CMatrix2D& world, float alpha, int dirty);

    // Every change that needs a new picture marks the object dirty, so this
    // is also where the scene counts as changed.
    void MarkDirty(int bits)
    {
        m_dirty |= bits;
        CSceneChanges::Mark();
    }
    void ClearDirty(int bits) { m_dirty &= ~bits; }
    // Recomputes the world matrix from the parent matrix of the last walk,
    // for changes that must show before the next walk.
    void RecomposeWorld();

private:
    int m_left = 0;
    int m_top = 0;
    int m_alpha = 255;
    int m_anchorX = 0;
    int m_anchorY = 0;
    int m_xScale = kFullScale;
    int m_yScale = kFullScale;
    int m_rotate = 0;
    bool m_reverseX = false;
    bool m_reverseY = false;
    CRect m_clip;
    int m_layerMode = LAYER_MODE_NORMAL;
    bool m_visible = true;
    int m_dirty = DIRTY_TRANSFORM | DIRTY_CONTENT;
    CMatrix2D m_world;
    CMatrix2D m_lastParent;
    // A display object that appears or goes away changes the picture.
    CSceneMember m_sceneMember;
};

}  // namespace navarel
