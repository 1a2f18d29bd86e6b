#pragma once

#include "DISPLAY/CRect.h"

namespace navarel {

// The part of a source rectangle that a blit draws into a destination: the
// intersection of the source rectangle (placed in destination coordinates)
// with the destination's bounds, each first cut by its clip rectangle when
// one is given.
struct CBlitRegion {
    // An invalid region draws nothing.
    static CBlitRegion Compute(const CRect& placedSource, const CRect& destination, const CRect* sourceClip = nullptr,
        const CRect* destinationClip = nullptr);

    int sourceX = 0;
    int sourceY = 0;
    int destinationX = 0;
    int destinationY = 0;
    int width = 0;
    int height = 0;
    bool valid = false;
};

}  // namespace navarel
