#pragma once

#include <optional>
#include <string_view>

namespace navarel {

// The easing curves of tweens by index: 0 is linear, 1 to 30 the named
// curves below in table order, 31 linear again (the fallback of text tweens).
// Any other index is linear as well.
inline constexpr int kEaseLinear = 0;
inline constexpr int kEaseFallback = 31;
inline constexpr int kEaseCount = 32;

// The index of a named curve ("easein_quad" ... "easeinout_bounce", 1 to 30),
// or none for any other name (linear has no name of its own).
std::optional<int> FindEase(std::string_view name);

// The value of curve index at elapsed time t of duration d, from b by the
// change c. Callers keep 0 <= t <= d and d > 0.
double Ease(int index, double t, double b, double c, double d);

}  // namespace navarel
