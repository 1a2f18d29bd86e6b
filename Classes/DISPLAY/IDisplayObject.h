#pragma once

#include "DISPLAY/Geometry.h"

#include <memory>

namespace navarel {

class CMatrix2D;

// Layer modes: how an object's pixels combine with what lies below.
// Masked (3) is the colour-key mode of image layers; scripts cannot set it.
enum LayerMode : int {
    LAYER_MODE_NORMAL = 0,
    LAYER_MODE_ADD = 1,
    LAYER_MODE_MULTIPLY = 2,
    LAYER_MODE_MASKED = 3,
    LAYER_MODE_SCREEN = 4,
};

// Dirty bits of a display object.
enum DirtyBits : int {
    DIRTY_TRANSFORM = 1,
    DIRTY_CONTENT = 2,
    DIRTY_MASKMODE = 4,
};

// Everything shown on screen: a rectangle with the fixed set of visual
// properties and the two walks (update and render) of the display tree.
// Scales are 16.16 fixed point (65536 is 100 %), rotation is in degrees.
class IDisplayObject : public IRect {
public:
    // A new object of the same class, with this object's values when asked.
    virtual std::shared_ptr<IDisplayObject> Clone(bool copyValues) const = 0;
    virtual void Update(const CMatrix2D& parent, float parentAlpha) = 0;
    virtual void Render(const CMatrix2D& parent, float parentAlpha) = 0;
    virtual int GetAlpha() const = 0;
    virtual int GetAnchorX() const = 0;
    virtual int GetAnchorY() const = 0;
    virtual int GetXScale() const = 0;
    virtual int GetYScale() const = 0;
    virtual int GetRotate() const = 0;
    virtual bool GetReverseX() const = 0;
    virtual bool GetReverseY() const = 0;
    virtual const IRect& GetClip() const = 0;
    virtual int GetLayerMode() const = 0;
    virtual bool GetVisible() const = 0;
    // The dirty bits when the object would be drawn at all, else 0.
    virtual int GetPendingDirty() const = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetAlpha(int value) = 0;
    virtual void SetAnchorX(int value) = 0;
    virtual void SetAnchorY(int value) = 0;
    virtual void SetXScale(int value) = 0;
    virtual void SetYScale(int value) = 0;
    virtual void SetRotate(int value) = 0;
    virtual void SetReverseX(bool value) = 0;
    virtual void SetReverseY(bool value) = 0;
    virtual void SetClip(const IRect& clip) = 0;
    virtual void SetLayerMode(int value) = 0;
    virtual void SetVisible(bool value) = 0;
};

}  // namespace navarel
