#pragma once

#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/CPoint.h"
#include "DISPLAY/ILayer.h"

#include <memory>

namespace navarel {

class IGraphicRenderer;
class IPointerInput;

// Whether the software path filters a transformed image bilinearly or takes
// the nearest source pixel.
enum class ResampleMode { Nearest, Bilinear };

// The software image layer: shows one surface (with an optional 8-bit mask
// that becomes its alpha), hit-tests the mouse against its pixels, runs its
// six event handlers, and draws itself into the renderer's current target.
// Any rotation, scale, mirroring, clip or mask is first turned into a
// prepared copy of the image, rebuilt only when the content changes.
class CLayer : public ILayer, public CDisplayObject, public std::enable_shared_from_this<CLayer> {
public:
    // input may be null: the layer then never reports a hit.
    CLayer(std::shared_ptr<IGraphicRenderer> renderer, IPointerInput* input);
    CLayer(const CLayer&) = default;
    CLayer& operator=(const CLayer&) = delete;

    // The clip's size where it is not 0, else the surface's; 0 without one.
    int GetWidth() const override;
    int GetHeight() const override;
    int GetRight() const override;
    int GetBottom() const override;
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;

    ISurface* GetSurface() const override { return m_surface.get(); }
    ISurface* GetMask() const override { return m_mask.get(); }
    int GetClickableThreshold() const override { return m_clickableThreshold; }
    bool GetDraggable() const override { return m_draggable; }
    LayerHandler GetOnClick() const override { return m_onClick; }
    LayerHandler GetOnRollover() const override { return m_onRollover; }
    LayerHandler GetOnRollout() const override { return m_onRollout; }
    LayerHandler GetOnDragIn() const override { return m_onDragIn; }
    LayerHandler GetOnDrag() const override { return m_onDrag; }
    LayerHandler GetOnDragOut() const override { return m_onDragOut; }
    void SetSurface(std::shared_ptr<ISurface> surface) override;
    void SetMask(std::shared_ptr<ISurface> mask) override;
    void MarkContentChanged() override { MarkDirty(DIRTY_CONTENT); }
    void SetClickableThreshold(int value) override { m_clickableThreshold = value; }
    void SetDraggable(bool value) override { m_draggable = value; }
    void SetOnClick(LayerHandler handler) override { m_onClick = std::move(handler); }
    void ClearOnClick() override { m_onClick = nullptr; }
    void SetOnRollover(LayerHandler handler) override { m_onRollover = std::move(handler); }
    void ClearOnRollover() override { m_onRollover = nullptr; }
    void SetOnRollout(LayerHandler handler) override { m_onRollout = std::move(handler); }
    void ClearOnRollout() override { m_onRollout = nullptr; }
    void SetOnDragIn(LayerHandler handler) override { m_onDragIn = std::move(handler); }
    void ClearOnDragIn() override { m_onDragIn = nullptr; }
    void SetOnDrag(LayerHandler handler) override { m_onDrag = std::move(handler); }
    void ClearOnDrag() override { m_onDrag = nullptr; }
    void SetOnDragOut(LayerHandler handler) override { m_onDragOut = std::move(handler); }
    void ClearOnDragOut() override { m_onDragOut = nullptr; }
    void BeginDrag() override;

    virtual std::shared_ptr<ISurface> GetPrepared() const { return m_prepared; }
    virtual int GetColorKey() const { return m_colorKey; }
    virtual void SetColorKey(int value);
    // Brings the screen bounds and the prepared copy up to date for the
    // world matrix and the dirty bits of a walk.
    virtual void PrepareSoftware(const CMatrix2D& world, int dirty, ResampleMode resample);
    // Whether the cursor lies on a pixel of the layer whose alpha reaches the
    // clickable threshold.
    virtual bool IsHit() const;

    // The layer's bounding box in render-target pixels, right and bottom
    // inclusive, as of the last PrepareSoftware.
    const CRect& GetScreenBounds() const { return m_screenBounds; }
    bool IsDragging() const { return !(m_dragStartMouse == CPoint(-1, -1)); }

protected:
    void ComposeTransform(CMatrix2D& m) override;
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    bool HasClip() const;
    void UpdateScreenBounds(const CMatrix2D& world);
    void BuildPreparedCopy(const CMatrix2D& world, bool bilinear);
    void RunDrag();

    std::shared_ptr<IGraphicRenderer> m_renderer;
    IPointerInput* m_input = nullptr;
    std::shared_ptr<ISurface> m_surface;
    std::shared_ptr<ISurface> m_mask;
    int m_colorKey = 0;
    int m_clickableThreshold = 0;
    bool m_draggable = false;
    LayerHandler m_onClick;
    LayerHandler m_onRollover;
    LayerHandler m_onRollout;
    LayerHandler m_onDragIn;
    LayerHandler m_onDrag;
    LayerHandler m_onDragOut;
    CMatrix2D m_inverse;
    std::shared_ptr<ISurface> m_prepared;
    CRect m_screenBounds;
    bool m_boundsDirty = true;
    bool m_wasHit = false;
    CPoint m_dragStartMouse {-1, -1};
    CPoint m_dragStartLayer;
};

}  // namespace navarel
