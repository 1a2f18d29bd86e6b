#include "GRAPHICS/RuleTransition.h"

#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/ISurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace navarel {

CRuleAlphaTable MakeRuleAlphaTable(int progress, int vagueness)
{
    CRuleAlphaTable table {};
    const std::int64_t low = std::int64_t {progress} - vagueness;
    const std::int64_t high = std::int64_t {progress} + vagueness;
    // Between the two ends the ramp runs over 2 * vagueness rule values; a
    // vagueness of 0 or less leaves no value between them, so the scale is
    // only worked out when there is a ramp.
    const float scale = vagueness > 0 ? 256.0f / static_cast<float>(2 * std::int64_t {vagueness}) : 0.0f;
    for (int value = 0; value < 256; ++value) {
        std::uint8_t alpha = 0;
        if (value <= low) {
            alpha = 255;
        } else if (value >= high) {
            alpha = 0;
        } else {
            const float ramp = std::floor(static_cast<float>(high - value) * scale);
            alpha = static_cast<std::uint8_t>(std::clamp(ramp, 0.0f, 255.0f));
        }
        table[static_cast<std::size_t>(value)] = alpha;
    }
    return table;
}

void ApplyRuleAlpha(const CRuleAlphaTable& table, ISurface& source, ISurface& target)
{
    const int width = std::min(source.GetWidth(), target.GetWidth());
    const int height = std::min(source.GetHeight(), target.GetHeight());
    if (source.GetBytesPerPixel() != 1)
        return;
    const int stride = target.GetBytesPerPixel();
    // The alpha byte of a 4-byte pixel is its last one.
    const int offset = stride - 1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* rule = source.GetRow(y);
        std::uint8_t* out = target.GetRow(y);
        if (rule == nullptr || out == nullptr)
            continue;
        out += offset;
        for (int x = 0; x < width; ++x, out += stride)
            *out = table[rule[x]];
    }
}

void BlendRuleTransition(const CRuleAlphaTable& table, ISurface& rule, ISurface& capture, ISurface& target,
    std::span<const CRect> regions, RuleRegions kind, std::vector<std::uint8_t>& row)
{
    const int width = std::min({rule.GetWidth(), capture.GetWidth(), target.GetWidth()});
    const int height = std::min({rule.GetHeight(), capture.GetHeight(), target.GetHeight()});
    if (width <= 0 || height <= 0 || rule.GetBytesPerPixel() != 1 || capture.GetBytesPerPixel() != 4 ||
        target.GetBytesPerPixel() != 4)
        return;
    // The reference path puts the row of the capture with the rule's alphas
    // through the kernel that draws a masked layer, so this and the capture
    // layer with its mask give the same pixels; the vector row gives them in
    // one pass.
    const bool simd = GetKernelSet() == KernelSet::Simd;
    const RuleRow simdRow = simd ? GetSimdRuleRow() : nullptr;
    const OpaqueRuleRow opaqueRow = simd && kind == RuleRegions::Opaque ? GetSimdOpaqueRuleRow() : nullptr;
    const BlendKernel kernel = FindBlendKernel(LAYER_MODE_NORMAL, ISurface::PIXEL_BITS_32, 255);
    if (simdRow == nullptr && kernel == nullptr)
        return;
    row.resize(static_cast<std::size_t>(width) * 4);
    CBlendSpan span;
    span.source = row.data();
    span.height = 1;
    span.sourceHasAlpha = true;
    const CRect common(0, 0, width, height, RectForm::LeftTopWidthHeight);
    for (const CRect& region : regions) {
        const CRect part = region.Intersect(common);
        if (part.IsEmpty())
            continue;
        const std::ptrdiff_t left = part.GetLeft();
        span.width = part.GetWidth();
        for (int y = part.GetTop(); y <= part.GetBottom(); ++y) {
            const std::uint8_t* alphas = rule.GetRow(y);
            const std::uint8_t* pixels = capture.GetRow(y);
            std::uint8_t* destination = target.GetRow(y);
            if (alphas == nullptr || pixels == nullptr || destination == nullptr)
                continue;
            alphas += left;
            pixels += left * 4;
            destination += left * 4;
            if (opaqueRow != nullptr) {
                opaqueRow(destination, pixels, span.width);
                continue;
            }
            if (simdRow != nullptr) {
                simdRow(destination, pixels, alphas, span.width, table);
                continue;
            }
            std::uint8_t* out = row.data();
            for (int x = 0; x < span.width; ++x, out += 4, pixels += 4) {
                // Whole pixels at a time: colour of the capture, alpha of the
                // rule (little-endian 0xAARRGGBB).
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, pixels, 4);
                pixel = (pixel & 0x00FFFFFFu) | (std::uint32_t {table[alphas[x]]} << 24);
                std::memcpy(out, &pixel, 4);
            }
            span.destination = destination;
            kernel(span);
        }
    }
}

void TileSurface(ISurface& picture, ISurface& target)
{
    const int pictureHeight = picture.GetHeight();
    const int pictureBytes = picture.GetWidth() * picture.GetBytesPerPixel();
    if (pictureHeight <= 0 || pictureBytes <= 0 || picture.GetBytesPerPixel() != target.GetBytesPerPixel())
        return;
    const int rowBytes = target.GetWidth() * target.GetBytesPerPixel();
    for (int y = 0; y < target.GetHeight(); ++y) {
        std::uint8_t* row = target.GetRow(y);
        const std::uint8_t* source = picture.GetRow(y % pictureHeight);
        if (row == nullptr || source == nullptr)
            continue;
        for (int x = 0; x < rowBytes; x += pictureBytes)
            std::memcpy(row + x, source, static_cast<std::size_t>(std::min(pictureBytes, rowBytes - x)));
    }
}

}  // namespace navarel
