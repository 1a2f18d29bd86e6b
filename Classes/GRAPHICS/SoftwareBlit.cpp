#include "GRAPHICS/SoftwareBlit.h"

#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CBlitRegion.h"
#include "GRAPHICS/CSurfaceLock.h"

namespace navarel {

void BlendSurface(ISurface& target, ISurface& source, const CBlitParameters& parameters)
{
    // Opacities above 100 % (script alphas over 255) draw as fully opaque.
    const int layerAlpha = parameters.layerAlpha < 0 ? 0 : (parameters.layerAlpha > 255 ? 255 : parameters.layerAlpha);
    const BlendKernel kernel = FindBlendKernel(parameters.layerMode, parameters.sourceFormat, layerAlpha);
    if (kernel == nullptr || &target == &source || target.GetBytesPerPixel() != 4 || source.GetBytesPerPixel() != 4) {
        return;
    }
    const CRect placed(
        parameters.left, parameters.top, source.GetWidth(), source.GetHeight(), RectForm::LeftTopWidthHeight);
    const CRect bounds(0, 0, target.GetWidth(), target.GetHeight(), RectForm::LeftTopWidthHeight);
    const CBlitRegion region = CBlitRegion::Compute(placed, bounds);
    if (!region.valid) {
        return;
    }
    CSurfaceLock targetLock(target);
    CSurfaceLock sourceLock(source);
    std::uint8_t* destinationRow = target.GetRow(region.destinationY);
    std::uint8_t* sourceRow = source.GetRow(region.sourceY);
    if (destinationRow == nullptr || sourceRow == nullptr) {
        return;
    }
    CBlendSpan span;
    span.destination = destinationRow + static_cast<std::ptrdiff_t>(region.destinationX) * 4;
    span.destinationPitch = target.GetPitch();
    span.source = sourceRow + static_cast<std::ptrdiff_t>(region.sourceX) * 4;
    span.sourcePitch = source.GetPitch();
    span.width = region.width;
    span.height = region.height;
    span.layerAlpha = layerAlpha;
    span.colorKey = parameters.colorKey;
    span.layerMode = parameters.layerMode;
    span.sourceHasAlpha = parameters.sourceFormat == ISurface::PIXEL_BITS_32;
    kernel(span);
}

}  // namespace navarel
