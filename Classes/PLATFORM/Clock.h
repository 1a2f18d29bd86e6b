#pragma once

#include <cstdint>

namespace navarel::platform {

// Milliseconds of a monotonic clock; wraps after 49 days like the 32-bit
// millisecond timers scenarios were written against.
std::uint32_t GetMonotonicMilliseconds();

void SleepMilliseconds(std::uint32_t milliseconds);

}  // namespace navarel::platform
