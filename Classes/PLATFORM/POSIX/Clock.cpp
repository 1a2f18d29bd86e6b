#include "PLATFORM/Clock.h"

#include <cerrno>
#include <ctime>

namespace navarel::platform {

std::uint32_t GetMonotonicMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<std::uint32_t>(milliseconds);
}

void SleepMilliseconds(std::uint32_t milliseconds)
{
    timespec remaining {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // A signal ends the sleep early; sleep on for the time that is left.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) { }
}

}  // namespace navarel::platform
