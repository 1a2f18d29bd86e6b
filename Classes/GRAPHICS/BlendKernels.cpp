/*
 * Picks the function that blends one rectangular blit, by layer mode, source pixel format and
 * layer alpha, from tables of kernel rows. FindBlendKernel searches the vector rows first when the
 * process-wide kernel set is Simd, then the scalar reference rows, and returns the first row that
 * matches. The set starts from the environment and SelectKernelSet can change it for every later
 * lookup. Every reference kernel walks the span row by row and applies one per-pixel formula,
 * while BlendGeneral picks that formula from the span's own fields instead of from a table.
 */
#include "GRAPHICS/BlendKernels.h"

#include "GRAPHICS/BlendPixels.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

// The scalar reference kernels and the kernel table. Only the opaque row
// copy writes the destination's alpha byte: it copies whole pixels.

namespace navarel {

namespace {

using namespace pixel;

// Applies one per-pixel formula to every pixel, stepping 4 bytes per pixel inside a row and pitch
// bytes from row to row, so padding at the end of a row is never touched. A zero or negative width
// or height draws nothing.
template <typename Operation> void BlendRows(const CBlendSpan& span)
{
    if (span.width <= 0 || span.height <= 0) {
        return;
    }
    // The formula object holds no state; everything it needs (layer alpha, colour key) is read
    // from the span for each pixel.
    const Operation operation;
    Byte* destinationRow = span.destination;
    const Byte* sourceRow = span.source;
    for (int y = 0; y < span.height; ++y) {
        Byte* d = destinationRow;
        const Byte* s = sourceRow;
        for (int x = 0; x < span.width; ++x, d += 4, s += 4) {
            operation(d, s, span);
        }
        destinationRow += span.destinationPitch;
        sourceRow += span.sourcePitch;
    }
}

// Copies whole pixels, alpha byte included, one row at a time: a width of 10 moves 40 bytes per
// row. memmove keeps the row correct even when source and destination overlap.
void CopyOpaque24(const CBlendSpan& span)
{
    if (span.width <= 0 || span.height <= 0) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(span.width) * 4;
    Byte* destinationRow = span.destination;
    const Byte* sourceRow = span.source;
    for (int y = 0; y < span.height; ++y) {
        std::memmove(destinationRow, sourceRow, rowBytes);
        destinationRow += span.destinationPitch;
        sourceRow += span.sourcePitch;
    }
}

// Same value as the default sourceFormat of a row; Matches lets it match both 24- and 32-bit
// sources.
constexpr int kAnyFormat = -1;
constexpr int k24 = ISurface::PIXEL_BITS_24;
constexpr int k32 = ISurface::PIXEL_BITS_32;

// Searched top to bottom, first match wins. Full and Partial together cover every layer alpha, so
// the Any rows at the end only come into play for a lookup that none of the rows above it match.
const CBlendKernelRow kReferenceRows[] = {
    {LAYER_MODE_NORMAL, k24, AlphaRange::Full, CopyOpaque24, "CopyOpaque24"},
    {LAYER_MODE_NORMAL, k24, AlphaRange::Partial, BlendRows<NormalOpaquePartial>, "BlendNormal24Partial"},
    {LAYER_MODE_NORMAL, k32, AlphaRange::Full, BlendRows<NormalAlphaFull>, "BlendNormal32Full"},
    {LAYER_MODE_NORMAL, k32, AlphaRange::Partial, BlendRows<NormalAlphaPartial>, "BlendNormal32Partial"},
    {LAYER_MODE_ADD, k24, AlphaRange::Full, BlendRows<AddOpaqueFull>, "BlendAdd24Full"},
    {LAYER_MODE_ADD, k24, AlphaRange::Partial, BlendRows<AddOpaquePartial>, "BlendAdd24Partial"},
    {LAYER_MODE_ADD, k32, AlphaRange::Full, BlendRows<AddAlphaFull>, "BlendAdd32Full"},
    {LAYER_MODE_ADD, k32, AlphaRange::Partial, BlendRows<AddAlphaPartial>, "BlendAdd32Partial"},
    {LAYER_MODE_MULTIPLY, k24, AlphaRange::Full, BlendRows<MultiplyOpaqueFull>, "BlendMultiply24Full"},
    {LAYER_MODE_MULTIPLY, k24, AlphaRange::Partial, BlendRows<MultiplyOpaquePartial>, "BlendMultiply24Partial"},
    {LAYER_MODE_MULTIPLY, k32, AlphaRange::Full, BlendRows<MultiplyAlphaFull>, "BlendMultiply32Full"},
    {LAYER_MODE_MULTIPLY, k32, AlphaRange::Partial, BlendRows<MultiplyAlphaPartial>, "BlendMultiply32Partial"},
    {LAYER_MODE_MASKED, kAnyFormat, AlphaRange::Full, BlendRows<ColorKeyFull>, "BlendColorKeyFull"},
    {LAYER_MODE_MASKED, kAnyFormat, AlphaRange::Partial, BlendRows<ColorKeyPartial>, "BlendColorKeyPartial"},
    {LAYER_MODE_SCREEN, k24, AlphaRange::Full, BlendRows<ScreenOpaqueFull>, "BlendScreen24Full"},
    {LAYER_MODE_SCREEN, k24, AlphaRange::Partial, BlendRows<ScreenOpaquePartial>, "BlendScreen24Partial"},
    {LAYER_MODE_SCREEN, k32, AlphaRange::Full, BlendRows<ScreenAlphaFull>, "BlendScreen32Full"},
    {LAYER_MODE_SCREEN, k32, AlphaRange::Partial, BlendRows<ScreenAlphaPartial>, "BlendScreen32Partial"},
    {LAYER_MODE_NORMAL, kAnyFormat, AlphaRange::Any, BlendGeneral, "BlendGeneral"},
    {LAYER_MODE_ADD, kAnyFormat, AlphaRange::Any, BlendGeneral, "BlendGeneral"},
    {LAYER_MODE_MULTIPLY, kAnyFormat, AlphaRange::Any, BlendGeneral, "BlendGeneral"},
    {LAYER_MODE_MASKED, kAnyFormat, AlphaRange::Any, BlendGeneral, "BlendGeneral"},
    {LAYER_MODE_SCREEN, kAnyFormat, AlphaRange::Any, BlendGeneral, "BlendGeneral"},
};

// Only the exact value "1" selects the reference set; an unset variable or any other value, such
// as "0" or "true", keeps Simd.
KernelSet InitialKernelSet()
{
    const char* value = std::getenv("NAVAREL_DISABLE_SIMD");
    const bool disabled = value != nullptr && std::strcmp(value, "1") == 0;
    return disabled ? KernelSet::Reference : KernelSet::Simd;
}

KernelSet g_kernelSet = InitialKernelSet();

// A layer alpha of 255 or more counts as Full and anything lower, including negative values, as
// Partial, the same split BlendGeneral uses.
bool Matches(const CBlendKernelRow& row, int layerMode, int sourceFormat, int layerAlpha)
{
    if (row.layerMode != layerMode || (row.sourceFormat != kAnyFormat && row.sourceFormat != sourceFormat)) {
        return false;
    }
    switch (row.alpha) {
    case AlphaRange::Full: return layerAlpha >= 255;
    case AlphaRange::Partial: return layerAlpha < 255;
    case AlphaRange::Any: return true;
    }
    // Reached only for an AlphaRange value outside the three enumerators.
    return false;
}

// Linear scan in table order. With a count of 0 the rows pointer is never read, so the null
// pointer returned for an empty vector table is harmless here; null comes back when nothing
// matches.
const CBlendKernelRow* FindRow(
    const CBlendKernelRow* rows, std::size_t count, int layerMode, int sourceFormat, int layerAlpha)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (Matches(rows[i], layerMode, sourceFormat, layerAlpha)) {
            return &rows[i];
        }
    }
    return nullptr;
}

}  // namespace

// Follows the same choices as the reference table but reads layerMode, sourceHasAlpha and
// layerAlpha from the span. The masked mode ignores sourceHasAlpha, and an unknown mode returns
// without drawing.
void BlendGeneral(const CBlendSpan& span)
{
    const bool full = span.layerAlpha >= 255;
    switch (span.layerMode) {
    case LAYER_MODE_NORMAL:
        if (!span.sourceHasAlpha) {
            return full ? CopyOpaque24(span) : BlendRows<NormalOpaquePartial>(span);
        }
        return full ? BlendRows<NormalAlphaFull>(span) : BlendRows<NormalAlphaPartial>(span);
    case LAYER_MODE_ADD:
        if (!span.sourceHasAlpha) {
            return full ? BlendRows<AddOpaqueFull>(span) : BlendRows<AddOpaquePartial>(span);
        }
        return full ? BlendRows<AddAlphaFull>(span) : BlendRows<AddAlphaPartial>(span);
    case LAYER_MODE_MULTIPLY:
        if (!span.sourceHasAlpha) {
            return full ? BlendRows<MultiplyOpaqueFull>(span) : BlendRows<MultiplyOpaquePartial>(span);
        }
        return full ? BlendRows<MultiplyAlphaFull>(span) : BlendRows<MultiplyAlphaPartial>(span);
    case LAYER_MODE_MASKED: return full ? BlendRows<ColorKeyFull>(span) : BlendRows<ColorKeyPartial>(span);
    case LAYER_MODE_SCREEN:
        if (!span.sourceHasAlpha) {
            return full ? BlendRows<ScreenOpaqueFull>(span) : BlendRows<ScreenOpaquePartial>(span);
        }
        return full ? BlendRows<ScreenAlphaFull>(span) : BlendRows<ScreenAlphaPartial>(span);
    default: return;
    }
}

// count is always set, even though the table is fixed.
const CBlendKernelRow* GetReferenceKernelRows(std::size_t& count)
{
    count = std::size(kReferenceRows);
    return kReferenceRows;
}

void SelectKernelSet(KernelSet set)
{
    g_kernelSet = set;
}

KernelSet GetKernelSet()
{
    return g_kernelSet;
}

// Only the size of the vector table is used; a build without vector kernels reports 0 rows.
bool HasSimdKernels()
{
    std::size_t count = 0;
    GetSimdKernelRows(count);
    return count > 0;
}

// Formats other than 24 and 32 bits return null before any table is searched. With the Simd set, a
// case that has no vector row falls back to the reference rows: multiply with a 32-bit source and
// layer alpha 128 finds no SSE2 row and gets BlendMultiply32Partial.
BlendKernel FindBlendKernel(int layerMode, ISurface::PIXEL_BITS sourceFormat, int layerAlpha, const char** name)
{
    if (sourceFormat != ISurface::PIXEL_BITS_24 && sourceFormat != ISurface::PIXEL_BITS_32) {
        return nullptr;
    }
    const CBlendKernelRow* row = nullptr;
    std::size_t count = 0;
    if (g_kernelSet == KernelSet::Simd) {
        const CBlendKernelRow* rows = GetSimdKernelRows(count);
        row = FindRow(rows, count, layerMode, sourceFormat, layerAlpha);
    }
    if (row == nullptr) {
        const CBlendKernelRow* rows = GetReferenceKernelRows(count);
        row = FindRow(rows, count, layerMode, sourceFormat, layerAlpha);
    }
    if (row == nullptr) {
        return nullptr;
    }
    // name is written only when a kernel is found; on a null result it keeps whatever it held.
    if (name != nullptr) {
        *name = row->name;
    }
    return row->kernel;
}

}  // namespace navarel
