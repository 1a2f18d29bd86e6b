/*
 * Clips a blit to the area that both its source and its destination allow, and turns that area
 * into offsets inside each surface together with a size.
 */
#include "GRAPHICS/CBlitRegion.h"

namespace navarel {

// Each rectangle is first cut by its own clip. Any empty intersection returns the default region,
// invalid with all zeros.
CBlitRegion CBlitRegion::Compute(
    const CRect& placedSource, const CRect& destination, const CRect* sourceClip, const CRect* destinationClip)
{
    CBlitRegion region;
    CRect source = placedSource;
    if (sourceClip != nullptr) {
        source = source.Intersect(*sourceClip);
        if (source.IsEmpty()) {
            return region;
        }
    }
    CRect target = destination;
    if (destinationClip != nullptr) {
        target = target.Intersect(*destinationClip);
        if (target.IsEmpty()) {
            return region;
        }
    }
    const CRect common = source.Intersect(target);
    if (common.IsEmpty()) {
        return region;
    }
    // Offsets are measured from the unclipped rectangles: a source placed at x = -5 over a
    // destination starting at 0 gives a common area starting at 0, so sourceX = 5 and destinationX
    // = 0.
    region.sourceX = common.GetLeft() - placedSource.GetLeft();
    region.sourceY = common.GetTop() - placedSource.GetTop();
    region.destinationX = common.GetLeft() - destination.GetLeft();
    region.destinationY = common.GetTop() - destination.GetTop();
    region.width = common.GetWidth();
    region.height = common.GetHeight();
    region.valid = true;
    return region;
}

}  // namespace navarel
