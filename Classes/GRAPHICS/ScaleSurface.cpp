/*
 * Scales a rectangle of 4-byte pixels into a rectangle of another surface, bilinearly in 16.16
 * fixed point. ScaleSurface first drops empty rectangles and other pixel sizes. When the reduction
 * is below one half in either direction, it scales into a temporary surface of half the source
 * rectangle's size and recurses from there. Otherwise ScaleBilinear walks the destination rows and
 * columns, steps a fixed-point source coordinate by a constant increment and interpolates each
 * channel between the two nearest source rows and columns.
 */
#include "GRAPHICS/ScaleSurface.h"

#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceLock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace navarel {

namespace {

// 1.0 in the fixed point of the scaling; one less than 1 << 16, so a step
// never quite reaches the next source pixel.
constexpr double FixedOne = 65535.0;

// For a = 200, b = 100 and weight 128, (-100 * 128) >> 8 = -50 gives 150, so the result always
// stays between a and b.
std::uint8_t Lerp(int a, int b, int weight)
{
    // An arithmetic shift is floor division by 256, also for b < a.
    return static_cast<std::uint8_t>(a + (((b - a) * weight) >> 8));
}

void ScaleBilinear(ISurface& source, const CScaleSource& from, ISurface& destination, const CScaleDestination& to)
{
    const int sourceWidth = source.GetWidth();
    const int sourceHeight = source.GetHeight();
    if (sourceWidth < 1 || sourceHeight < 1)
        return;
    // stepX is source pixels per destination pixel in fixed point: 100 source pixels into 50 gives
    // 100 * 65535 / 50 = 131070, just under two pixels.
    const auto stepX = static_cast<std::int64_t>(from.width * FixedOne / to.width);
    // The start allows for the destination offset as well, so a rectangle placed at to.x begins
    // to.x steps into the source, plus from.x.
    const auto startU = static_cast<std::int64_t>(static_cast<double>(stepX) * to.x + from.x * FixedOne);
    const auto stepY = static_cast<std::int64_t>(from.height * FixedOne / to.height);
    auto v = static_cast<std::int64_t>(static_cast<double>(stepY) * to.y + from.y * FixedOne);

    CSurfaceLock sourceLock(source);
    CSurfaceLock destinationLock(destination);
    const int firstRow = static_cast<int>(to.y);
    const int firstColumn = static_cast<int>(to.x);
    for (int row = 0; row < to.height; ++row, v += stepY) {
        std::uint8_t* target = destination.GetRow(firstRow + row);
        if (!target)
            continue;
        // The integer part picks the upper row, clamped into the surface; at the last row r1
        // equals r0, so nothing past the edge is read.
        const auto r0 = static_cast<int>(std::clamp<std::int64_t>(v >> 16, 0, sourceHeight - 1));
        const int r1 = std::min(r0 + 1, sourceHeight - 1);
        // The high byte of the fraction is the weight toward the next row: a fraction of 0x8000
        // gives 128, an even mix.
        const int weightV = static_cast<int>((v >> 8) & 255);
        const std::uint8_t* top = source.GetRow(r0);
        const std::uint8_t* bottom = source.GetRow(r1);
        std::int64_t u = startU;
        for (int column = 0; column < to.width; ++column, u += stepX) {
            const int x = firstColumn + column;
            // Columns outside the destination are skipped while u still advances, so the later
            // columns keep their source positions.
            if (x < 0 || x >= destination.GetWidth())
                continue;
            const auto c0 = static_cast<int>(std::clamp<std::int64_t>(u >> 16, 0, sourceWidth - 1));
            const int c1 = std::min(c0 + 1, sourceWidth - 1);
            const int weightU = static_cast<int>((u >> 8) & 255);
            for (int channel = 0; channel < 4; ++channel) {
                const std::uint8_t upper = Lerp(top[c0 * 4 + channel], top[c1 * 4 + channel], weightU);
                const std::uint8_t lower = Lerp(bottom[c0 * 4 + channel], bottom[c1 * 4 + channel], weightU);
                target[x * 4 + channel] = Lerp(upper, lower, weightV);
            }
        }
    }
}

}  // namespace

void ScaleSurface(ISurface& source, const CScaleSource& from, ISurface& destination, const CScaleDestination& to)
{
    if (from.width <= 0.0 || from.height <= 0.0 || to.width < 1 || to.height < 1)
        return;
    if (source.GetBytesPerPixel() != 4 || destination.GetBytesPerPixel() != 4)
        return;
    // A reduction of 100 wide into 40 (ratio 0.4) first halves 100 to 50, then scales 50 into 40
    // bilinearly at 0.8.
    if (to.width / from.width < 0.5 || to.height / from.height < 0.5) {
        CSurface half;
        // If the temporary surface cannot be allocated, nothing is drawn.
        if (half.Init(static_cast<int>(std::ceil(from.width / 2)), static_cast<int>(std::ceil(from.height / 2)),
                source.GetPixelBits(), 0))
            return;
        // The first call may halve again by itself; the second call scales the whole half surface
        // into the destination rectangle.
        ScaleSurface(source, from, half, {0, 0, half.GetWidth(), half.GetHeight()});
        ScaleSurface(
            half, {0, 0, static_cast<double>(half.GetWidth()), static_cast<double>(half.GetHeight())}, destination, to);
        return;
    }
    ScaleBilinear(source, from, destination, to);
}

}  // namespace navarel
