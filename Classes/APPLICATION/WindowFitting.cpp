/*
 * Provides two pieces of window geometry. FitToDesktop finds the largest client area of a given
 * aspect ratio that fits the desktop once the frame is taken off. KeepAspectWhileSizing corrects
 * each rectangle proposed during a drag so the client keeps a ratio. Products are formed in 64
 * bits so that large sizes times aspect terms cannot overflow int. The caller keeps the SizingAxis
 * between sizing calls, so the side that led last time can keep leading.
 */
#include "APPLICATION/WindowFitting.h"

#include "NavarelAssert.h"

#include <algorithm>
#include <cstdint>

namespace navarel {

namespace {

// numerator / denominator rounded to the nearest integer, halves up, for
// non-negative numbers.
int RoundedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    // This equals floor(n / d + 1/2). For example, 7/2 gives (14 + 2) / 4 = 4, and 5/3 gives (10 +
    // 3) / 6 = 2.
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// A client side length: never negative (a window dragged smaller than its
// frame), never beyond any screen.
int ClampToPixels(std::int64_t length)
{
    // 1 << 20 is 1048576 pixels.
    return static_cast<int>(std::clamp<std::int64_t>(length, 0, 1 << 20));
}

}  // namespace

CWindowPlacement FitToDesktop(int width, int height, platform::CIntSize desktop, platform::CIntSize frame)
{
    NAVAREL_ASSERT(width > 0 && height > 0);
    const std::int64_t availableWidth = std::int64_t {desktop.width} - frame.width;
    const std::int64_t availableHeight = std::int64_t {desktop.height} - frame.height;
    // A desktop no larger than the frame leaves no client room, so the result is the all-zero
    // placement.
    if (availableWidth <= 0 || availableHeight <= 0)
        return {};
    // width / height < availableWidth / availableHeight, without rounding.
    if (std::int64_t {width} * availableHeight < availableWidth * height) {
        const int fittedWidth = RoundedQuotient(std::int64_t {width} * availableHeight, height);
        return {(desktop.width - fittedWidth) / 2, 0, fittedWidth, static_cast<int>(availableHeight)};
    }
    // Equal or wider ratios land here: the width fills and the height is rounded and centred.
    const int fittedHeight = RoundedQuotient(availableWidth * height, width);
    return {0, (desktop.height - fittedHeight) / 2, static_cast<int>(availableWidth), fittedHeight};
}

platform::CWindowRect KeepAspectWhileSizing(const platform::CWindowRect& proposed, const platform::CWindowRect& current,
    platform::SizingEdge edge, int aspectWidth, int aspectHeight, platform::CIntSize frame, SizingAxis& axis)
{
    using platform::SizingEdge;
    NAVAREL_ASSERT(aspectWidth > 0 && aspectHeight > 0);
    // The previous leader keeps the lead while both sides change. After Height, width leads only
    // if top and bottom are unchanged. Otherwise, width leads unless left and right are unchanged.
    const bool widthLeads = axis == SizingAxis::Height
        ? proposed.top == current.top && proposed.bottom == current.bottom
        : !(proposed.left == current.left && proposed.right == current.right);
    platform::CWindowRect corrected = proposed;
    if (widthLeads) {
        const std::int64_t clientWidth = std::int64_t {proposed.GetWidth()} - frame.width;
        // The division truncates. For example, at 4:3 a client width of 801 gives a height of 600,
        // not 600.75.
        const int clientHeight = ClampToPixels(clientWidth * aspectHeight / aspectWidth);
        switch (edge) {
        case SizingEdge::Left:
        case SizingEdge::Right:
        case SizingEdge::BottomLeft:
        // Side and bottom drags keep the top and move the bottom, and top corners keep the bottom
        // and move the top. A top or bottom edge leaves the height as proposed.
        case SizingEdge::BottomRight: corrected.bottom = proposed.top + clientHeight + frame.height; break;
        case SizingEdge::TopLeft:
        case SizingEdge::TopRight: corrected.top = proposed.bottom - clientHeight - frame.height; break;
        case SizingEdge::Top:
        case SizingEdge::Bottom: break;
        }
        axis = SizingAxis::Width;
        return corrected;
    }
    const std::int64_t clientHeight = std::int64_t {proposed.GetHeight()} - frame.height;
    // This mirrors the width branch: the height fixes the width, truncated.
    const int clientWidth = ClampToPixels(clientHeight * aspectWidth / aspectHeight);
    switch (edge) {
    case SizingEdge::TopLeft:
    // Left corners keep the right edge and move the left one. All other vertical or right-hand
    // drags move the right edge.
    case SizingEdge::BottomLeft: corrected.left = proposed.right - clientWidth - frame.width; break;
    case SizingEdge::Top:
    case SizingEdge::TopRight:
    case SizingEdge::Bottom:
    case SizingEdge::BottomRight: corrected.right = proposed.left + clientWidth + frame.width; break;
    case SizingEdge::Left:
    case SizingEdge::Right: break;
    }
    axis = SizingAxis::Height;
    return corrected;
}

}  // namespace navarel
