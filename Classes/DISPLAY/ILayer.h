#pragma once

#include "DISPLAY/IDisplayObject.h"

#include <functional>
#include <memory>

namespace navarel {

class ISurface;

// What an event handler of a layer runs; an empty handler does nothing.
using LayerHandler = std::function<void()>;

// An image layer: a display object that shows one surface, optionally with
// an 8-bit mask, and reacts to the mouse through six handlers.
class ILayer : public virtual IDisplayObject {
public:
    virtual ISurface* GetSurface() const = 0;
    virtual ISurface* GetMask() const = 0;
    virtual int GetClickableThreshold() const = 0;
    virtual bool GetDraggable() const = 0;
    virtual LayerHandler GetOnClick() const = 0;
    virtual LayerHandler GetOnRollover() const = 0;
    virtual LayerHandler GetOnRollout() const = 0;
    virtual LayerHandler GetOnDragIn() const = 0;
    virtual LayerHandler GetOnDrag() const = 0;
    virtual LayerHandler GetOnDragOut() const = 0;
    // Also drops the mask and any prepared copy.
    virtual void SetSurface(std::shared_ptr<ISurface> surface) = 0;
    // Accepts only an 8-bit mask of the surface's size over a 24- or 32-bit
    // surface; an empty reference removes the mask.
    virtual void SetMask(std::shared_ptr<ISurface> mask) = 0;
    // The surface's pixels were rewritten in place (a motion picture's next
    // frame): copies made from them, scaled, turned or masked, are stale.
    virtual void MarkContentChanged() = 0;
    virtual void SetClickableThreshold(int value) = 0;
    virtual void SetDraggable(bool value) = 0;
    virtual void SetOnClick(LayerHandler handler) = 0;
    virtual void ClearOnClick() = 0;
    virtual void SetOnRollover(LayerHandler handler) = 0;
    virtual void ClearOnRollover() = 0;
    virtual void SetOnRollout(LayerHandler handler) = 0;
    virtual void ClearOnRollout() = 0;
    virtual void SetOnDragIn(LayerHandler handler) = 0;
    virtual void ClearOnDragIn() = 0;
    virtual void SetOnDrag(LayerHandler handler) = 0;
    virtual void ClearOnDrag() = 0;
    virtual void SetOnDragOut(LayerHandler handler) = 0;
    virtual void ClearOnDragOut() = 0;
    // Starts a drag as if the button had gone down on the layer.
    virtual void BeginDrag() = 0;
};

}  // namespace navarel
