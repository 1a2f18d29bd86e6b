/*
 * Holds the process's timer, which reads and sleeps through a replaceable time source, by default
 * one over the system's millisecond clock.
 */
#include "APPLICATION/CTimer.h"

#include "APPLICATION/ProcessInstance.h"
#include "PLATFORM/Clock.h"

#include "NavarelAssert.h"

namespace navarel {

namespace {

class CSystemTimeSource : public ITimeSource {
public:
    // Shifting by 10 turns milliseconds into ticks of 1/1024 ms and back; Sleep truncates, so
    // fewer than 1024 ticks sleep 0 ms.
    std::uint64_t GetTicks() const override { return std::uint64_t {platform::GetMonotonicMilliseconds()} << 10; }
    void Sleep(std::uint32_t ticks) override { platform::SleepMilliseconds(ticks >> 10); }
};

}  // namespace

CTimer::CTimer() : m_source(std::make_unique<CSystemTimeSource>())
{
}

CTimer::CTimer(std::unique_ptr<ITimeSource> source) : m_source(std::move(source))
{
    NAVAREL_ASSERT(m_source);
}

CTimer& CTimer::GetInstance()
{
    return CProcessInstance<CTimer>::GetOrCreate();
}

void CTimer::DeleteInstance()
{
    CProcessInstance<CTimer>::Delete();
}

void CTimer::SetTimeSource(std::unique_ptr<ITimeSource> source)
{
    NAVAREL_ASSERT(source);
    m_source = std::move(source);
}

}  // namespace navarel
