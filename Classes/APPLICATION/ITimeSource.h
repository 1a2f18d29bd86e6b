#pragma once

#include <cstdint>

namespace navarel {

// Where the process's time comes from. Readings are in ticks of 1/1024
// millisecond, so that a virtual clock can advance by exactly one frame
// period (17066 ticks at 60 frames per second) while the system clock
// reports whole milliseconds shifted left by 10. Only differences of
// readings and their low 32 bits carry meaning.
class ITimeSource {
public:
    virtual ~ITimeSource() = default;

    virtual std::uint64_t GetTicks() const = 0;
    // Waits about the given number of ticks; the system clock sleeps the
    // whole milliseconds they contain.
    virtual void Sleep(std::uint32_t ticks) = 0;
    // Whether time moves only when the frame loop advances it (headless
    // runs), so that what is shown may wait for work without losing time.
    virtual bool IsVirtual() const { return false; }
};

}  // namespace navarel
