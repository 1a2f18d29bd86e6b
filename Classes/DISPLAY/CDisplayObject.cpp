/*
 * Implements the base display object. Each setter compares before storing and either sets dirty
 * bits (which also marks the scene changed) or only marks the scene. Update and Render both run
 * Traverse. Traverse notices a changed parent matrix, rebuilds the world matrix when the transform
 * bit is set, works out the effective opacity, and calls OnUpdate or OnRender. The transform bit
 * clears on any walk that rebuilds, but the content bit clears only after a render that drew, so
 * an update walk that comes first cannot lose it.
 */
#include "DISPLAY/CDisplayObject.h"

namespace navarel {

namespace {

// The float value of pi the transforms have always used.
constexpr float kPi = 3.1415927410125732f;

}  // namespace

std::shared_ptr<IDisplayObject> CDisplayObject::Clone(bool copyValues) const
{
    // Without copyValues, the result is a fresh default object with every dirty bit set.
    return copyValues ? std::make_shared<CDisplayObject>(*this) : std::make_shared<CDisplayObject>();
}

void CDisplayObject::Update(const CMatrix2D& parent, float parentAlpha)
{
    Traverse(parent, parentAlpha, false);
}

void CDisplayObject::Render(const CMatrix2D& parent, float parentAlpha)
{
    Traverse(parent, parentAlpha, true);
}

int CDisplayObject::GetPendingDirty() const
{
    // Dirty bits count only for an object that would be drawn. Zero scale, zero alpha or a hidden
    // object reports 0 while keeping its bits.
    const bool drawn = m_xScale > 0 && m_yScale > 0 && m_alpha > 0 && m_visible;
    return drawn ? m_dirty : 0;
}

void CDisplayObject::SetLeft(int value)
{
    if (m_left != value) {
        m_left = value;
        MarkDirty(DIRTY_TRANSFORM);
    }
}

void CDisplayObject::SetTop(int value)
{
    if (m_top != value) {
        m_top = value;
        MarkDirty(DIRTY_TRANSFORM);
    }
}

// Alpha and visibility are applied during the walk and set no dirty bits, yet
// they change the picture.
void CDisplayObject::SetAlpha(int value)
{
    if (m_alpha != value) {
        m_alpha = value;
        CSceneChanges::Mark();
    }
}

void CDisplayObject::SetAnchorX(int value)
{
    if (m_anchorX != value) {
        m_anchorX = value;
        MarkDirty(DIRTY_TRANSFORM);
    }
}

void CDisplayObject::SetAnchorY(int value)
{
    if (m_anchorY != value) {
        m_anchorY = value;
        MarkDirty(DIRTY_TRANSFORM);
    }
}

void CDisplayObject::SetXScale(int value)
{
    // Scale, rotation and flips change the pixels as well as the placement, so they also dirty the
    // content, while position and anchor dirty only the transform.
    if (m_xScale != value) {
        m_xScale = value;
        MarkDirty(DIRTY_TRANSFORM | DIRTY_CONTENT);
    }
}

void CDisplayObject::SetYScale(int value)
{
    if (m_yScale != value) {
        m_yScale = value;
        MarkDirty(DIRTY_TRANSFORM | DIRTY_CONTENT);
    }
}

void CDisplayObject::SetRotate(int value)
{
    // The % operator keeps the sign: -370 becomes -10, and 720 becomes 0. The comparison runs
    // after the reduction, so 370 over a stored 10 changes nothing.
    value %= 360;
    if (m_rotate != value) {
        m_rotate = value;
        MarkDirty(DIRTY_TRANSFORM | DIRTY_CONTENT);
    }
}

void CDisplayObject::SetReverseX(bool value)
{
    if (m_reverseX != value) {
        m_reverseX = value;
        MarkDirty(DIRTY_TRANSFORM | DIRTY_CONTENT);
    }
}

void CDisplayObject::SetReverseY(bool value)
{
    if (m_reverseY != value) {
        m_reverseY = value;
        MarkDirty(DIRTY_TRANSFORM | DIRTY_CONTENT);
    }
}

void CDisplayObject::SetClip(const IRect& clip)
{
    // The rectangle is converted first, so equality is judged on the stored CRect form.
    const CRect value(clip);
    if (!(m_clip == value)) {
        m_clip = value;
        MarkDirty(DIRTY_CONTENT);
    }
}

void CDisplayObject::SetLayerMode(int value)
{
    if (m_layerMode != value) {
        // Only switching into masked mode sets DIRTY_MASKMODE. Leaving it just marks the scene.
        if (value == LAYER_MODE_MASKED) {
            MarkDirty(DIRTY_MASKMODE);
        }
        m_layerMode = value;
        CSceneChanges::Mark();
    }
}

void CDisplayObject::SetVisible(bool value)
{
    if (m_visible != value) {
        m_visible = value;
        CSceneChanges::Mark();
    }
}

void CDisplayObject::ComposeTransform(CMatrix2D& m)
{
    // Because each call post-multiplies, a point goes through the steps in reverse order. It is
    // shifted by minus the anchor, flipped, scaled, rotated, shifted back by the anchor, then
    // moved to left and top. Rotation and scale therefore pivot on the anchor. Scale is 16.16
    // fixed point, so 32768 gives 0.5.
    m.Translate(static_cast<float>(m_left), static_cast<float>(m_top));
    m.Translate(static_cast<float>(m_anchorX), static_cast<float>(m_anchorY));
    m.Rotate(static_cast<float>(m_rotate) / 180.0f * kPi);
    m.Scale(static_cast<float>(m_xScale) / 65536.0f, static_cast<float>(m_yScale) / 65536.0f);
    if (m_reverseX) {
        m.Scale(-1.0f, 1.0f);
    }
    if (m_reverseY) {
        m.Scale(1.0f, -1.0f);
    }
    m.Translate(static_cast<float>(-m_anchorX), static_cast<float>(-m_anchorY));
}

void CDisplayObject::Traverse(const CMatrix2D& parent, float parentAlpha, bool render)
{
    // A zero or negative scale skips the whole walk: the matrix is not rebuilt, no hook runs, and
    // the dirty bits stay.
    if (m_xScale <= 0 || m_yScale <= 0) {
        return;
    }
    if (!parent.IsEqual(m_lastParent)) {
        m_dirty |= DIRTY_TRANSFORM;
        // A parent that turned or scaled changes this object's pixels. The
        // bit is kept until the object is drawn: the update walk usually sees
        // the new parent first, and the render walk must still rebuild.
        if (!parent.IsSameLinear(m_lastParent)) {
            m_dirty |= DIRTY_CONTENT;
        }
        m_lastParent = parent;
    }
    // The bits are captured before the transform bit is cleared, so the hooks still see that the
    // transform changed on this walk.
    const int dirty = m_dirty;
    if ((dirty & DIRTY_TRANSFORM) != 0) {
        m_world = parent;
        ComposeTransform(m_world);
        ClearDirty(DIRTY_TRANSFORM);
    }
    // A hidden object still keeps its world matrix current but runs no hook, so its content bit
    // waits for a visible render.
    if (!m_visible) {
        return;
    }
    // Opacity 0..255 becomes a fraction and multiplies down the tree. For example, 128 under a
    // parent at 0.5 gives about 0.251.
    const float alpha = static_cast<float>(m_alpha) * parentAlpha / 255.0f;
    if (!render) {
        OnUpdate(m_world, alpha, dirty);
        return;
    }
    // A render too faint to show is skipped and keeps the content bit, so the first visible render
    // rebuilds.
    if (alpha >= CMatrix2D::kEpsilon) {
        OnRender(m_world, alpha, dirty);
        ClearDirty(DIRTY_CONTENT);
    }
}

void CDisplayObject::OnUpdate(const CMatrix2D&, float, int)
{
}

void CDisplayObject::OnRender(const CMatrix2D&, float, int)
{
}

void CDisplayObject::RecomposeWorld()
{
    // Before any walk, m_lastParent is the identity.
    m_world = m_lastParent;
    ComposeTransform(m_world);
    ClearDirty(DIRTY_TRANSFORM);
}

}  // namespace navarel
