#pragma once

#include "DISPLAY/CRect.h"
#include "GRAPHICS/ISurface.h"

#include <cstdint>
#include <span>

namespace navarel {

// How one layer is drawn into a render target by the software path.
struct CBlitParameters {
    // Where the source's top-left pixel lands in the target.
    int left = 0;
    int top = 0;
    int layerMode = 0;
    // The format the kernel is chosen for; 8-bit sources draw nothing.
    ISurface::PIXEL_BITS sourceFormat = ISurface::PIXEL_BITS_32;
    // L, 0..255.
    int layerAlpha = 255;
    std::uint32_t colorKey = 0;
    // The rectangles of the target drawn into (they must not overlap); an
    // empty list draws into the whole target.
    std::span<const CRect> clip;
};

// Blends source into target with the kernel of (layer mode, format, layer
// alpha), clipped to the target and to the parameters' clip. Both surfaces
// are locked for the blit. Nothing is drawn when either side is not a
// 4-byte surface with pixels.
void BlendSurface(ISurface& target, ISurface& source, const CBlitParameters& parameters);

// Sets the 4-byte pixels of the surface inside the rectangle to value. The
// surface must be locked.
void FillRect(ISurface& surface, const CRect& area, std::uint32_t value);

}  // namespace navarel
