#pragma once

#include <cstdint>

namespace navarel {

class CTimer;

// Paces the frame loop to a fixed rate. Times are kept in ticks of 1/1024
// millisecond so that the 60-frames-per-second period (17066 ticks) loses
// less than a millisecond a second; the scheduling error of each frame is
// carried into the next. A frame that starts behind schedule is late: the
// loop updates it but does not render it, and the negative carry shortens
// the next frames until the schedule is caught up. More than a second
// behind, the pacer starts a new schedule instead of catching up.
class CFps {
public:
    // framesPerSecond 0 means 60.
    explicit CFps(CTimer& timer, std::uint32_t framesPerSecond = 60);
    virtual ~CFps() = default;

    bool IsLate() const { return m_late; }
    // The millisecond reading taken last by Wait: the frame's time.
    std::uint32_t GetLastMilliseconds() const { return m_lastMilliseconds; }
    std::int32_t GetPeriod() const { return m_period; }

    // Waits until the next frame is due.
    void Wait();
    // Suspends pacing (fast-forward) while set.
    void SetNoWait(bool noWait) { m_noWait = noWait; }
    // After the loop waited for input without running frames: when the
    // next frame's time has passed meanwhile, the frames of that time are
    // left out and a new schedule starts at the next Wait, which returns at
    // once; otherwise the schedule stays and Wait ends at the next frame's
    // time as usual.
    void LeaveOutPassedFrames();

private:
    // Ticks of the timer, also storing the millisecond reading.
    std::uint32_t ReadTicks();
    void Reset();
    // Starts a new schedule at now.
    void Resynchronise(std::uint32_t now);

    static constexpr std::int32_t TicksPerSecond = 1024000;

    CTimer& m_timer;
    std::uint32_t m_framesPerSecond = 60;
    std::int32_t m_period = TicksPerSecond / 60;
    std::uint32_t m_lastMilliseconds = 0;
    // 0 while the pacer has not started.
    std::uint32_t m_lastTick = 0;
    std::int32_t m_carry = 0;
    bool m_late = false;
    bool m_noWait = false;
};

}  // namespace navarel
