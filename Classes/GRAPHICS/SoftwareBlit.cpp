/*
 * Software drawing into 4-byte render targets. BlendSurface looks up a blend kernel for the layer
 * mode, the source format and the clamped layer alpha, then locks both surfaces. For the whole
 * target, or for each clip rectangle in turn, BlendRegion intersects the placed source with the
 * target and hands the kernel one span covering every overlapping row. FillRect writes one pixel
 * value across a rectangle clipped to the surface.
 */
#include "GRAPHICS/SoftwareBlit.h"

#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CBlitRegion.h"
#include "GRAPHICS/CSurfaceLock.h"

#include <algorithm>
#include <cstring>

namespace navarel {

namespace {

// Runs the kernel over the part of the placed source inside the target and
// the clip rectangle (none: the whole target).
void BlendRegion(
    ISurface& target, ISurface& source, const CRect& placed, const CRect* clip, BlendKernel kernel, CBlendSpan span)
{
    const CRect bounds(0, 0, target.GetWidth(), target.GetHeight(), RectForm::LeftTopWidthHeight);
    // The region gives where the overlap starts in each surface and how large it is; without any
    // overlap it is not valid.
    const CBlitRegion region = CBlitRegion::Compute(placed, bounds, nullptr, clip);
    if (!region.valid) {
        return;
    }
    std::uint8_t* destinationRow = target.GetRow(region.destinationY);
    std::uint8_t* sourceRow = source.GetRow(region.sourceY);
    if (destinationRow == nullptr || sourceRow == nullptr) {
        return;
    }
    // The offsets use 4 bytes per pixel, which BlendSurface checked for both surfaces; the kernel
    // reaches later rows through the pitches already set in span.
    span.destination = destinationRow + static_cast<std::ptrdiff_t>(region.destinationX) * 4;
    span.source = sourceRow + static_cast<std::ptrdiff_t>(region.sourceX) * 4;
    span.width = region.width;
    span.height = region.height;
    kernel(span);
}

}  // namespace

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
    CSurfaceLock targetLock(target);
    CSurfaceLock sourceLock(source);
    CBlendSpan span;
    span.destinationPitch = target.GetPitch();
    span.sourcePitch = source.GetPitch();
    span.layerAlpha = layerAlpha;
    span.colorKey = parameters.colorKey;
    span.layerMode = parameters.layerMode;
    // A 24-bit source draws with sourceHasAlpha false, because its fourth byte carries no alpha.
    span.sourceHasAlpha = parameters.sourceFormat == ISurface::PIXEL_BITS_32;
    if (parameters.clip.empty()) {
        // span is passed by value, so every clip piece starts from the same settings.
        BlendRegion(target, source, placed, nullptr, kernel, span);
        return;
    }
    // Every pixel depends only on the source and target pixels under it, so
    // drawing the pieces one by one gives the pixels of one whole blit.
    for (const CRect& clip : parameters.clip) {
        // A clip of two rectangles calls BlendRegion twice with the same placed source; a piece
        // that misses the placed source draws nothing.
        BlendRegion(target, source, placed, &clip, kernel, span);
    }
}

void FillRect(ISurface& surface, const CRect& area, std::uint32_t value)
{
    const CRect bounds(0, 0, surface.GetWidth(), surface.GetHeight(), RectForm::LeftTopWidthHeight);
    // Clipping to the surface first keeps every write inside its rows; an area wholly outside the
    // surface fills nothing.
    const CRect part = area.Intersect(bounds);
    if (part.IsEmpty() || surface.GetBytesPerPixel() != 4) {
        return;
    }
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(part.GetLeft()) * 4;
    const std::size_t bytes = static_cast<std::size_t>(part.GetWidth()) * 4;
    // The loop includes GetBottom, the last row of the part.
    for (int y = part.GetTop(); y <= part.GetBottom(); ++y) {
        std::uint8_t* row = surface.GetRow(y);
        if (row == nullptr) {
            continue;
        }
        row += offset;
        for (std::size_t x = 0; x < bytes; x += 4) {
            // memcpy writes the value's bytes in memory order, so a little-endian 0xAARRGGBB lands
            // as blue, green, red, alpha.
            std::memcpy(row + x, &value, 4);
        }
    }
}

}  // namespace navarel
