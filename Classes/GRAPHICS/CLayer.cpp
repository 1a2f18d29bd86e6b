/*
 * Gives the image layer its size and edge queries, its surface, mask and colour-key setters, and
 * its per-frame pointer logic. ComposeTransform caches the inverse world matrix, and IsHit uses it
 * to map the cursor back into layer pixels. OnUpdate runs each frame: it calls IsHit once, fires
 * the click and roll handlers when the hit state changes, and drives dragging through BeginDrag
 * and RunDrag. A drag is running while m_dragStartMouse is not (-1, -1). The setters mark dirty
 * bits so that the software path rebuilds the prepared copy.
 */
#include "GRAPHICS/CLayer.h"

#include "DISPLAY/IPointerInput.h"
#include "DISPLAY/PixelRounding.h"
#include "GRAPHICS/ISurface.h"

#include <cmath>

namespace navarel {

namespace {

void Call(const LayerHandler& handler)
{
    if (handler) {
        // A copy, because the handler may replace or clear itself.
        const LayerHandler copy = handler;
        copy();
    }
}

}  // namespace

CLayer::CLayer(std::shared_ptr<IGraphicRenderer> renderer, IPointerInput* input)
    : m_renderer(std::move(renderer)), m_input(input)
{
}

int CLayer::GetWidth() const
{
    if (m_surface == nullptr) {
        return 0;
    }
    const int clipWidth = GetClip().GetWidth();
    // A zero clip size on one axis falls back to the surface on that axis: a 0x40 clip on a 100x80
    // surface gives width 100 and height 40.
    return clipWidth != 0 ? clipWidth : m_surface->GetWidth();
}

int CLayer::GetHeight() const
{
    if (m_surface == nullptr) {
        return 0;
    }
    const int clipHeight = GetClip().GetHeight();
    return clipHeight != 0 ? clipHeight : m_surface->GetHeight();
}

int CLayer::GetRight() const
{
    // The right edge is inclusive: left 10 with width 100 gives 109.
    return m_surface == nullptr ? 0 : GetLeft() + GetWidth() - 1;
}

int CLayer::GetBottom() const
{
    return m_surface == nullptr ? 0 : GetTop() + GetHeight() - 1;
}

std::shared_ptr<IDisplayObject> CLayer::Clone(bool copyValues) const
{
    if (copyValues) {
        return std::make_shared<CLayer>(*this);
    }
    return std::make_shared<CLayer>(m_renderer, m_input);
}

bool CLayer::HasClip() const
{
    return GetClip().GetWidth() != 0 && GetClip().GetHeight() != 0;
}

void CLayer::SetSurface(std::shared_ptr<ISurface> surface)
{
    m_surface = std::move(surface);
    // A mask accepted for the old surface may not match the new one, so it is dropped, and so is
    // the copy prepared from the old pixels.
    m_mask.reset();
    m_prepared.reset();
    MarkDirty(DIRTY_CONTENT | DIRTY_MASKMODE);
}

void CLayer::SetMask(std::shared_ptr<ISurface> mask)
{
    if (mask == nullptr) {
        m_mask.reset();
        MarkDirty(DIRTY_CONTENT);
        return;
    }
    if (m_surface == nullptr) {
        return;
    }
    const ISurface::PIXEL_BITS bits = m_surface->GetPixelBits();
    const bool colourSurface = bits == ISurface::PIXEL_BITS_24 || bits == ISurface::PIXEL_BITS_32;
    const bool sameSize = mask->GetWidth() == m_surface->GetWidth() && mask->GetHeight() == m_surface->GetHeight();
    // A null mask always clears. A non-null mask is ignored unless there is a 24- or 32-bit
    // surface, the mask is 8-bit, and both are the same size.
    if (!colourSurface || mask->GetPixelBits() != ISurface::PIXEL_BITS_8 || !sameSize) {
        return;
    }
    m_mask = std::move(mask);
    MarkDirty(DIRTY_CONTENT);
}

void CLayer::SetColorKey(int value)
{
    if (m_colorKey != value) {
        m_colorKey = value;
        MarkDirty(DIRTY_MASKMODE);
    }
}

void CLayer::ComposeTransform(CMatrix2D& m)
{
    CDisplayObject::ComposeTransform(m);
    // Cached here so that IsHit does not invert the matrix per frame; the screen bounds are
    // recomputed on the next prepare.
    m_inverse = CMatrix2D(m, MatrixCopy::Inverted);
    m_boundsDirty = true;
}

bool CLayer::IsHit() const
{
    if (m_input == nullptr || m_surface == nullptr) {
        return false;
    }
    const CPoint cursor = m_input->GetClientCursor();
    float layerX = 0.0f;
    float layerY = 0.0f;
    // The cursor pixel's centre is mapped: cursor (10, 20) on an untransformed layer at (10, 20)
    // gives (0.5, 0.5), which floors to pixel (0, 0).
    m_inverse.TransformPoint(
        static_cast<float>(cursor.GetLeft()) + 0.5f, static_cast<float>(cursor.GetTop()) + 0.5f, layerX, layerY);
    int x = FloorToInt(layerX);
    int y = FloorToInt(layerY);
    if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight()) {
        return false;
    }
    // Layer coordinates start at the clip's corner, so they are shifted into surface coordinates
    // before the read.
    x += GetClip().GetLeft();
    y += GetClip().GetTop();
    m_surface->Lock();
    const std::uint32_t pixel = m_surface->GetPixel(CPoint(x, y));
    m_surface->Unlock();
    // The top byte is taken as alpha; with threshold 0 every pixel inside the bounds is a hit.
    return static_cast<int>(pixel >> 24) >= m_clickableThreshold;
}

void CLayer::BeginDrag()
{
    if (!m_draggable) {
        return;
    }
    Call(m_onDragIn);
    if (m_input != nullptr) {
        m_dragStartMouse = m_input->GetCursor();
        m_dragStartLayer = CPoint(GetLeft(), GetTop());
    }
}

void CLayer::RunDrag()
{
    const CPoint cursor = m_input->GetCursor();
    // The layer follows the cursor's offset since the drag began: layer (50, 60) with the mouse
    // starting at (100, 100) and now at (110, 95) moves to (60, 55).
    const int left = m_dragStartLayer.GetLeft() + (cursor.GetLeft() - m_dragStartMouse.GetLeft());
    const int top = m_dragStartLayer.GetTop() + (cursor.GetTop() - m_dragStartMouse.GetTop());
    SetLeft(left);
    SetTop(top);
    // The move shows in this frame: the world matrix (and with it the hit
    // test's inverse and the screen bounds) follows the new position now.
    RecomposeWorld();
    if (m_input->IsDown(IPointerInput::KEY_LEFT_BUTTON)) {
        Call(m_onDrag);
        return;
    }
    // Releasing the button ends the drag, and the reset start point makes IsDragging false.
    Call(m_onDragOut);
    m_dragStartMouse = CPoint(-1, -1);
}

void CLayer::OnUpdate(const CMatrix2D&, float, int)
{
    const bool anyHandler = m_onClick || m_onRollover || m_onRollout || m_onDragIn || m_onDrag || m_onDragOut;
    // With no handler and no dragging there is nothing to run, and without input no hit can be
    // found.
    if ((!m_draggable && !anyHandler) || m_input == nullptr) {
        return;
    }
    // A handler may take this layer out of the tree; it stays alive until
    // its events are done.
    const std::shared_ptr<CLayer> keepAlive = weak_from_this().lock();
    const bool hit = IsHit();
    const bool pressed = m_input->IsPressed(IPointerInput::KEY_LEFT_BUTTON);
    // On a draggable layer a press starts a drag instead of firing OnClick.
    if (hit && !m_draggable && pressed) {
        Call(m_onClick);
    }
    if (hit && !m_wasHit) {
        Call(m_onRollover);
    }
    if (!hit && m_wasHit) {
        Call(m_onRollout);
    }
    if (m_draggable) {
        if (IsDragging()) {
            RunDrag();
        } else if (hit && pressed) {
            BeginDrag();
        }
    }
    // Kept so that roll-over and roll-out fire only on the frame where the hit state changes.
    m_wasHit = hit;
}

}  // namespace navarel
