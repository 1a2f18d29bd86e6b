#pragma once

#include <cmath>

namespace navarel {

// Rounds a position in pixels down to the pixel it lies in, keeping far-off
// values inside the int range. Rounding toward zero instead would count the
// pixel column and row just left of and above a layer as part of it.
inline int FloorToInt(float value)
{
    constexpr float limit = 1073741824.0f;
    if (!(value > -limit))
        return -1073741824;
    if (value >= limit)
        return 1073741824;
    return static_cast<int>(std::floor(value));
}

// The first pixel boundary at or after a position, within the same range.
inline int CeilToInt(float value)
{
    return -FloorToInt(-value);
}

}  // namespace navarel
