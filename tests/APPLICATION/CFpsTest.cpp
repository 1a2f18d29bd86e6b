/*
 * Tests the frame pacer CFps against a clock the test moves by hand, where time is counted in
 * ticks of 1/1024 ms. Each fixture builds a CFakeTimeSource, hands its ownership to a CTimer while
 * keeping a raw pointer to it, and builds the pacer over that timer. Tests call Wait once per
 * frame, then read back the sleeps the pacer asked for, the clock's ticks and the pacer's
 * lateness. Clock variants that sleep only in whole milliseconds, or never advance, check the
 * carried remainder and that sleeps stay bounded.
 */
#include "APPLICATION/CFps.h"
#include "APPLICATION/CTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace navarel {
namespace {

// A clock the test moves by hand. Sleeping advances it by the ticks asked
// for, or by the whole milliseconds in them as the system clock does.
class CFakeTimeSource : public ITimeSource {
public:
    // Tick advances by exactly the sleep asked for. Millisecond drops the part below 1024 ticks.
    // StandsStill never moves the clock.
    enum class Resolution { Tick, Millisecond, StandsStill };

    explicit CFakeTimeSource(Resolution resolution) : m_resolution(resolution) { }

    std::uint64_t GetTicks() const override { return m_ticks; }
    void Sleep(std::uint32_t ticks) override
    {
        // Each request is logged before the clock moves, so tests see the sleep that was asked for
        // even when the clock ignores part or all of it.
        m_sleeps.push_back(ticks);
        switch (m_resolution) {
        case Resolution::Tick: m_ticks += ticks; break;
        // Clearing the low ten bits keeps whole milliseconds: a sleep of 17066 ticks moves the
        // clock 16384 ticks (16 ms), and the other 682 ticks are lost.
        case Resolution::Millisecond: m_ticks += ticks & ~std::uint32_t {1023}; break;
        case Resolution::StandsStill: break;
        }
    }

    // One millisecond is 1024 ticks, so 20 ms is 20480 ticks.
    void AdvanceMilliseconds(std::uint32_t milliseconds) { m_ticks += std::uint64_t {milliseconds} << 10; }

    // The clock starts 5000 ms in, so the timer reads 5000 before any frame has run.
    std::uint64_t m_ticks = std::uint64_t {5000} << 10;
    std::vector<std::uint32_t> m_sleeps;

private:
    Resolution m_resolution;
};

class CFpsTest : public testing::Test {
protected:
    explicit CFpsTest(CFakeTimeSource::Resolution resolution = CFakeTimeSource::Resolution::Tick)
    {
        auto source = std::make_unique<CFakeTimeSource>(resolution);
        m_clock = source.get();
        // The timer owns the source, and m_clock stays usable only while m_timer lives.
        m_timer = std::make_unique<CTimer>(std::move(source));
        // The pacer refers to *m_timer; m_fps is declared after m_timer, so it is destroyed first.
        m_fps = std::make_unique<CFps>(*m_timer);
    }

    // The sleep the next frame asks for when the previous one did no work;
    // 0 when it does not sleep.
    std::uint32_t SleepOfIdleFrame()
    {
        const std::size_t before = m_clock->m_sleeps.size();
        m_fps->Wait();
        // A Wait that slept leaves its request as the last entry; an unchanged count means it
        // slept nothing.
        return m_clock->m_sleeps.size() == before ? 0 : m_clock->m_sleeps.back();
    }

    CFakeTimeSource* m_clock = nullptr;
    std::unique_ptr<CTimer> m_timer;
    std::unique_ptr<CFps> m_fps;
};

TEST_F(CFpsTest, PeriodIs17066TicksAt60AndZeroMeans60)
{
    // 1024000 ticks a second divided by 60 is 17066.67, truncated to 17066; at 30 fps, 34133.33
    // becomes 34133.
    EXPECT_EQ(m_fps->GetPeriod(), 17066);
    EXPECT_EQ(CFps(*m_timer, 0).GetPeriod(), 17066);
    EXPECT_EQ(CFps(*m_timer, 30).GetPeriod(), 34133);
}

TEST_F(CFpsTest, FirstWaitStartsTheScheduleWithoutSleeping)
{
    // The first Wait has no earlier frame to measure from, so it sleeps nothing and is not late;
    // the next idle frame sleeps one full period.
    EXPECT_EQ(SleepOfIdleFrame(), 0u);
    EXPECT_FALSE(m_fps->IsLate());
    EXPECT_EQ(SleepOfIdleFrame(), 17066u);
}

TEST_F(CFpsTest, SixtyFramesTakeExactlySixtyPeriodsOnATickClock)
{
    m_fps->Wait();
    const std::uint64_t start = m_clock->m_ticks;
    for (int frame = 0; frame < 60; ++frame) {
        m_fps->Wait();
        EXPECT_FALSE(m_fps->IsLate());
    }
    // 60 × 17066 = 1023960 ticks, which is 999.96 ms with no drift on a clock that sleeps exactly.
    EXPECT_EQ(m_clock->m_ticks - start, 60u * 17066u);  // 999.96 ms
}

class CFpsMillisecondTest : public CFpsTest {
protected:
    CFpsMillisecondTest() : CFpsTest(CFakeTimeSource::Resolution::Millisecond) { }
};

TEST_F(CFpsMillisecondTest, CarryKeepsSixtyFramesWithinOneMillisecond)
{
    m_fps->Wait();
    const std::uint32_t start = m_timer->GetMilliseconds();
    for (int frame = 0; frame < 60; ++frame)
        m_fps->Wait();
    // 999.96 ms of schedule on a clock of whole milliseconds: 999 ms have
    // passed and the 0.96 ms left are carried into the next frame.
    EXPECT_EQ(m_timer->GetMilliseconds() - start, 999u);
    // The frame time is read after the sleep, so it matches the clock as it is now.
    EXPECT_EQ(m_fps->GetLastMilliseconds(), m_timer->GetMilliseconds());
    // 60 periods are 1023960 ticks, while 999 whole ms are 1022976, so the 984 ticks not yet slept
    // are added to the next sleep: 17066 + 984 = 18050.
    EXPECT_EQ(SleepOfIdleFrame(), 17066u + (60u * 17066u - 999u * 1024u));
}

TEST_F(CFpsTest, LateFrameSkipsSleepAndShortensTheNext)
{
    m_fps->Wait();
    // 20 ms is 20480 ticks, 3414 more than the 17066-tick period, so the next Wait is late and
    // does not sleep.
    m_clock->AdvanceMilliseconds(20);
    EXPECT_EQ(SleepOfIdleFrame(), 0u);
    EXPECT_TRUE(m_fps->IsLate());
    // The 3414 ticks of overrun come off the following sleep: 17066 − 3414 = 13652.
    EXPECT_EQ(SleepOfIdleFrame(), 17066u - (20480u - 17066u));
    EXPECT_FALSE(m_fps->IsLate());
}

TEST_F(CFpsTest, FrameDueWithinAMillisecondRunsAtOnceAndCarriesTheRest)
{
    m_fps->Wait();
    // 17000 ticks of work leave 66 ticks to the deadline, less than one millisecond (1024 ticks).
    m_clock->m_ticks += 17000;
    EXPECT_EQ(SleepOfIdleFrame(), 0u);
    EXPECT_FALSE(m_fps->IsLate());
    // The 66 ticks that were not slept are carried into the next period: 17066 + 66 = 17132.
    EXPECT_EQ(SleepOfIdleFrame(), 17066u + 66u);
}

TEST_F(CFpsTest, ResynchronisesAfterFallingOneSecondBehind)
{
    m_fps->Wait();
    // 30 ms is 30720 ticks, past one 17066-tick period, so this frame is late.
    m_clock->AdvanceMilliseconds(30);
    m_fps->Wait();
    ASSERT_TRUE(m_fps->IsLate());
    // A further second puts the frame more than a second behind, after which the pacer restarts
    // its schedule from now.
    m_clock->AdvanceMilliseconds(1000);
    EXPECT_EQ(SleepOfIdleFrame(), 0u);
    EXPECT_FALSE(m_fps->IsLate());
    // The deficit is forgotten: the next frame waits one full period.
    EXPECT_EQ(SleepOfIdleFrame(), 17066u);
}

TEST_F(CFpsTest, DeficitOfSlowFramesNeverExceedsOneSecond)
{
    m_fps->Wait();
    // Each frame takes 30720 ticks against a 17066-tick period, so it falls about 13.3 ms further
    // behind; over 1000 frames that would add up to about 13 s.
    for (int frame = 0; frame < 1000; ++frame) {
        m_clock->AdvanceMilliseconds(30);
        m_fps->Wait();
    }
    // Once frames are fast again, the pacer catches up within one second's
    // worth of frames instead of running unrendered for many seconds.
    int unpacedFrames = 0;
    // The 1000 bound ends the loop if the pacer never sleeps again; 61 allows one second of
    // 17066-tick periods (60.002) and one frame more.
    while (SleepOfIdleFrame() == 0 && unpacedFrames < 1000)
        ++unpacedFrames;
    EXPECT_LE(unpacedFrames, 61);
}

TEST_F(CFpsTest, NoWaitSuspendsPacingAndRestartsTheSchedule)
{
    m_fps->Wait();
    // While no-wait is set, Wait never sleeps and never reports the frame as late.
    m_fps->SetNoWait(true);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(SleepOfIdleFrame(), 0u);
        EXPECT_FALSE(m_fps->IsLate());
    }
    m_fps->SetNoWait(false);
    // Clearing no-wait restarts the schedule: the first Wait after it is like the very first, and
    // the next idle frame sleeps a full period.
    EXPECT_EQ(SleepOfIdleFrame(), 0u);
    EXPECT_EQ(SleepOfIdleFrame(), 17066u);
}

TEST_F(CFpsTest, FrameTimeIsTheReadingAfterTheSleep)
{
    m_fps->Wait();
    m_fps->Wait();
    EXPECT_EQ(m_fps->GetLastMilliseconds(), m_timer->GetMilliseconds());
    // The second Wait sleeps 17066 ticks from 5120000, reaching 5137066 ticks, which is 5016.67 ms
    // and reads as 5016.
    EXPECT_EQ(m_fps->GetLastMilliseconds(), 5000u + 16u);
}

class CFpsStillClockTest : public CFpsTest {
protected:
    CFpsStillClockTest() : CFpsTest(CFakeTimeSource::Resolution::StandsStill) { }
};

TEST_F(CFpsStillClockTest, ClockThatDoesNotAdvanceKeepsSleepsBounded)
{
    m_fps->Wait();
    // The clock never moves, so each deadline lies one more period ahead of it; the sleep asked
    // for must stay within one second (1024000 ticks) plus one period.
    for (int frame = 0; frame < 500; ++frame) {
        m_fps->Wait();
        ASSERT_FALSE(m_clock->m_sleeps.empty());
        ASSERT_LE(m_clock->m_sleeps.back(), 1024000u + 17066u);
    }
}

TEST(CTimer, MillisecondsAreTicksShiftedRight)
{
    auto source = std::make_unique<CFakeTimeSource>(CFakeTimeSource::Resolution::Tick);
    // 2^42 ticks are 2^32 ms, which a 32-bit millisecond count wraps to 0, and 2047 ticks add one
    // whole ms, so the reading is 1.
    source->m_ticks = (std::uint64_t {1} << 42) + 2047;
    CTimer timer(std::move(source));
    EXPECT_EQ(timer.GetMilliseconds(), 1u);
}

}  // namespace
}  // namespace navarel
