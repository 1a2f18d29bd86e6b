#pragma once

#include "APPLICATION/ITimeSource.h"

#include <cstdint>

namespace navarel {

// A clock that moves only when told: by Advance (once per frame in headless
// runs, by exactly one pacer period) and by Sleep, which passes the time at
// once instead of waiting. Runs on it are the same every time.
class CVirtualTimeSource : public ITimeSource {
public:
    std::uint64_t GetTicks() const override { return m_ticks; }
    void Sleep(std::uint32_t ticks) override { m_ticks += ticks; }
    bool IsVirtual() const override { return true; }
    void Advance(std::uint32_t ticks) { m_ticks += ticks; }

private:
    std::uint64_t m_ticks = 0;
};

}  // namespace navarel
