#pragma once

#include "APPLICATION/ITimeSource.h"

#include <cstdint>
#include <memory>

namespace navarel {

// The process's clock. Every part of the engine that needs the current time
// asks this object, so that one time source (the system's monotonic clock,
// or a virtual one) drives the whole engine.
class CTimer {
public:
    // A timer on the system's monotonic millisecond clock.
    CTimer();
    explicit CTimer(std::unique_ptr<ITimeSource> source);
    virtual ~CTimer() = default;

    // The process's timer, created on first request on the system clock.
    static CTimer& GetInstance();
    static void DeleteInstance();

    // Milliseconds; wraps after 49 days.
    std::uint32_t GetMilliseconds() const { return static_cast<std::uint32_t>(m_source->GetTicks() >> 10); }
    // Ticks of 1/1024 millisecond.
    std::uint64_t GetTicks() const { return m_source->GetTicks(); }

    void Sleep(std::uint32_t ticks) { m_source->Sleep(ticks); }
    bool IsVirtual() const { return m_source->IsVirtual(); }
    void SetTimeSource(std::unique_ptr<ITimeSource> source);

private:
    std::unique_ptr<ITimeSource> m_source;
};

}  // namespace navarel
