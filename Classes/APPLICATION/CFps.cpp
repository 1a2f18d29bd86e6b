#include "APPLICATION/CFps.h"

#include "APPLICATION/CTimer.h"

namespace navarel {

CFps::CFps(CTimer& timer, std::uint32_t framesPerSecond)
    : m_timer(timer), m_framesPerSecond(framesPerSecond == 0 ? 60 : framesPerSecond)
{
    Reset();
}

void CFps::Wait()
{
    const std::uint32_t now = ReadTicks();
    if (m_noWait) {
        m_lastTick = 0;
        m_late = false;
        return;
    }
    if (m_lastTick == 0) {
        m_lastTick = now;
        m_late = false;
        return;
    }
    const std::uint32_t elapsed = now - m_lastTick;
    if (elapsed >= static_cast<std::uint32_t>(TicksPerSecond)) {
        Resynchronise(now);
        return;
    }
    const std::int64_t remaining = std::int64_t {m_period} - std::int64_t {elapsed} + m_carry;
    if (remaining < -TicksPerSecond) {
        // Behind by more than a second in total: start a new schedule rather
        // than run frames without rendering until it is caught up.
        Resynchronise(now);
        return;
    }
    if (remaining < 1024) {
        m_lastTick = now;
        m_carry = static_cast<std::int32_t>(remaining);
        m_late = remaining < 0;
        return;
    }
    m_timer.Sleep(static_cast<std::uint32_t>(remaining));
    const std::uint32_t afterSleep = ReadTicks();
    const std::int64_t carry = remaining - std::int64_t {afterSleep - now};
    if (carry < -TicksPerSecond || carry > TicksPerSecond) {
        // The sleep overran (or the clock stood still) by more than a second.
        Resynchronise(afterSleep);
        return;
    }
    m_lastTick = afterSleep;
    m_carry = static_cast<std::int32_t>(carry);
    m_late = false;
}

void CFps::LeaveOutPassedFrames()
{
    if (m_lastTick == 0)
        return;
    // Read without storing: the frame's time is taken by the next Wait.
    const auto now = static_cast<std::uint32_t>(m_timer.GetTicks());
    const std::int64_t overdue = std::int64_t {now - m_lastTick} - m_period - m_carry;
    if (overdue >= 0) {
        m_lastTick = 0;
        m_carry = 0;
        m_late = false;
    }
}

std::uint32_t CFps::ReadTicks()
{
    const std::uint64_t ticks = m_timer.GetTicks();
    m_lastMilliseconds = static_cast<std::uint32_t>(ticks >> 10);
    return static_cast<std::uint32_t>(ticks);
}

void CFps::Resynchronise(std::uint32_t now)
{
    Reset();
    m_lastTick = now;
}

void CFps::Reset()
{
    m_period = static_cast<std::int32_t>(static_cast<std::uint32_t>(TicksPerSecond) / m_framesPerSecond);
    m_lastTick = 0;
    m_carry = 0;
    m_late = false;
    m_noWait = false;
}

}  // namespace navarel
