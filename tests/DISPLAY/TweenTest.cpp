/*
 * Specifies the integer tween and the tween queue. The tween interpolates from a start to an end
 * value over a duration after a delay, with optional loops and back-and-forth legs, and can be
 * finished or stopped. The queue runs its tweens one after another. CRecordedTween captures every
 * value its setter receives and counts completions, and Play feeds it clock times while checking
 * both the ended flag from Update and the last value set. A tween's play starts at the clock of
 * its first Update, and once it has ended no further value is set.
 */
#include "DISPLAY/CTweenQueue.h"
#include "DISPLAY/Easing.h"
#include "DISPLAY/TTween.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

// A tween of a recorded value, with its completions counted.
struct CRecordedTween {
    // The lambdas capture this, so the object must stay where it was built; tween is declared last
    // so values and completions are constructed before it.
    CRecordedTween(int from, int to, int duration, int delay)
        : tween([this](int v) { values.push_back(v); }, from, to, duration, delay)
    {
        tween.SetCompletion([this] { ++completions; });
    }

    // -12345 stands for no value set yet, so a missing set shows up as a mismatch.
    int Last() const { return values.empty() ? -12345 : values.back(); }

    std::vector<int> values;
    int completions = 0;
    TTween<int> tween;
};

struct CStep {
    std::uint32_t now;
    int value;
    bool ended;
};

// Each step gives a clock time, the value expected last and whether Update should report ended.
void Play(CRecordedTween& recorded, const std::vector<CStep>& steps)
{
    for (const CStep& step : steps) {
        EXPECT_EQ(recorded.tween.Update(step.now), step.ended) << "at " << step.now;
        EXPECT_EQ(recorded.Last(), step.value) << "at " << step.now;
    }
}

TEST(Tween, LinearRunsFromStartToEndAndCompletesOnce)
{
    CRecordedTween recorded(0, 100, 100, 0);
    // Starting at clock 1000, the value equals the elapsed time because 0 to 100 spans 100; it
    // ends at 1100, and the update at 1200 neither sets nor completes.
    Play(recorded, {{1000, 0, false}, {1025, 25, false}, {1099, 99, false}, {1100, 100, true}, {1200, 100, true}});
    EXPECT_EQ(recorded.completions, 1);
    EXPECT_EQ(recorded.values.size(), 4U) << "an ended tween sets nothing";
}

TEST(Tween, LoopTwicePlaysThreeTimesFromTheStart)
{
    CRecordedTween recorded(0, 100, 100, 0);
    // A loop count of 2 plays twice more after the first play, ending at 300 = 3 × 100; at 150 it
    // has restarted, so it sets 50.
    recorded.tween.SetLoopCount(2);
    Play(recorded,
        {{0, 0, false}, {50, 50, false}, {100, 100, false}, {150, 50, false}, {200, 100, false}, {250, 50, false},
            {300, 100, true}});
    EXPECT_EQ(recorded.completions, 1);
}

TEST(Tween, LoopForeverNeverEnds)
{
    CRecordedTween recorded(0, 10, 10, 0);
    // A loop count of -1 never ends, and the count is left at -1 rather than used up.
    recorded.tween.SetLoopCount(-1);
    for (std::uint32_t now = 0; now <= 10000; now += 5) {
        ASSERT_FALSE(recorded.tween.Update(now)) << now;
    }
    EXPECT_EQ(recorded.tween.GetLoopCount(), -1);
    EXPECT_EQ(recorded.completions, 0);
}

TEST(Tween, BackAndForthOncePlaysBackAndRestsAtFrom)
{
    CRecordedTween recorded(10, 110, 100, 0);
    // One back-and-forth adds a return leg: 110 at 100, 85 at 125 on the way back, then 10 and
    // ended at 200.
    recorded.tween.SetBackAndForthCount(1);
    Play(recorded, {{0, 10, false}, {50, 60, false}, {100, 110, false}, {125, 85, false}, {200, 10, true}});
    EXPECT_TRUE(recorded.tween.GetDirection());
    EXPECT_EQ(recorded.completions, 1);
}

// Finish sets the value a full play would rest at.
TEST(Tween, FinishJumpsToWhereTheWholePlayEnds)
{
    // expected is where a complete play rests: 110 with no legs or an even count, and 10 with an
    // odd count or endless legs.
    struct CCase {
        const char* name;
        int loops;
        int legs;
        std::uint32_t finishedAfter;
        int expected;
    };
    const CCase cases[] = {
        {"before the first update", 0, 0, 0, 110},
        {"midway", 0, 0, 50, 110},
        {"looping for ever", -1, 0, 150, 110},
        {"forward leg of one back-and-forth", 0, 1, 50, 10},
        {"back leg of one back-and-forth", 0, 1, 150, 10},
        {"forward leg of two back-and-forth", 0, 2, 50, 110},
        {"back-and-forth for ever", 0, -1, 150, 10},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordedTween recorded(10, 110, 100, 0);
        recorded.tween.SetLoopCount(c.loops);
        recorded.tween.SetBackAndForthCount(c.legs);
        // Advances in steps of 50 up to finishedAfter; a zero skips the loop, so Finish comes
        // before any update.
        for (std::uint32_t now = 0; now <= c.finishedAfter && c.finishedAfter > 0; now += 50) {
            ASSERT_FALSE(recorded.tween.Update(now));
        }
        recorded.tween.Finish();
        EXPECT_EQ(recorded.Last(), c.expected);
        EXPECT_EQ(recorded.completions, 1);
        // A second Finish and a later Update add no completion and change no value.
        recorded.tween.Finish();
        EXPECT_TRUE(recorded.tween.Update(1000));
        EXPECT_EQ(recorded.completions, 1);
        EXPECT_EQ(recorded.Last(), c.expected);
    }
}

TEST(Tween, StopEndsWhereItIsWithoutCompletion)
{
    CRecordedTween recorded(0, 100, 100, 0);
    Play(recorded, {{0, 0, false}, {40, 40, false}});
    // Stop ends the tween at its current value; the Finish after it does nothing, and no
    // completion runs.
    recorded.tween.Stop();
    recorded.tween.Finish();
    EXPECT_TRUE(recorded.tween.Update(60));
    EXPECT_EQ(recorded.values, (std::vector<int> {0, 40}));
    EXPECT_EQ(recorded.completions, 0);
}

TEST(Tween, DelaySetsTheStartValueEveryFrameUntilItHasPassed)
{
    // From 10 to 20 over 100 after a delay of 100: the start value is set at every update through
    // 600, then 650 gives 15 and 700 ends at 20.
    CRecordedTween recorded(10, 20, 100, 100);
    Play(recorded,
        {{500, 10, false}, {530, 10, false}, {560, 10, false}, {600, 10, false}, {650, 15, false}, {700, 20, true}});
    EXPECT_EQ(recorded.values.size(), 6U);
}

TEST(Tween, EqualStartAndEndEndsAtTheFirstUpdateEvenWithADelay)
{
    // With start equal to end there is nothing to play, so the first update sets 5, ends and
    // completes despite the 1000 delay.
    CRecordedTween recorded(5, 5, 100, 1000);
    Play(recorded, {{0, 5, true}});
    EXPECT_EQ(recorded.completions, 1);
}

TEST(Tween, FirstUpdateAtClockZeroStartsThePlayThere)
{
    CRecordedTween recorded(0, 100, 100, 0);
    // A first update at clock 0 still marks the start, so 17 gives 17.
    Play(recorded, {{0, 0, false}, {17, 17, false}, {34, 34, false}, {100, 100, true}});
}

TEST(Tween, ValuesAreTruncatedTowardZeroAndHeldInRange)
{
    CRecordedTween negative(0, -10, 100, 0);
    // Toward -10, 25 gives -2.5, truncated to -2, and 99 gives -9.9, truncated to -9.
    Play(negative, {{0, 0, false}, {25, -2, false}, {99, -9, false}});

    // The back curve overshoots its end by about a tenth of the change.
    const int top = std::numeric_limits<int>::max();
    // Starting from the int maximum shows an overshooting ease clamped to the end value instead of
    // wrapping.
    CRecordedTween overshoot(0, top, 1000, 0);
    overshoot.tween.SetEase(*FindEase("easeout_back"));
    Play(overshoot, {{0, 0, false}, {600, top, false}, {1000, top, true}});
}

TEST(Tween, NegativeDurationAndDelayCountAsZero)
{
    // Like a zero duration: the start value at the first update, the end
    // value at the next.
    CRecordedTween recorded(0, 100, -50, -1000);
    // Both negatives count as 0: the update at 200 starts the play and sets 0, and the next clock
    // ends it.
    Play(recorded, {{200, 0, false}, {201, 100, true}});
}

// The setter calls Finish on its own tween once it receives 50 or more.
TEST(Tween, SetterThatFinishesItsOwnTweenEndsItOnce)
{
    std::vector<int> values;
    int completions = 0;
    TTween<int>* self = nullptr;
    TTween<int> tween(
        [&](int v) {
            values.push_back(v);
            if (v >= 50) {
                self->Finish();
            }
        },
        0, 100, 100, 0);
    self = &tween;
    tween.SetCompletion([&completions] { ++completions; });
    EXPECT_FALSE(tween.Update(0));
    // At 60 the setter receives 60 and finishes, which sets 100 within the same update; Update
    // reports ended and the completion runs once.
    EXPECT_TRUE(tween.Update(60));
    EXPECT_EQ(values, (std::vector<int> {0, 60, 100}));
    EXPECT_EQ(completions, 1);
}

// Each tween starts at the frame its predecessor ended: 100's tween ends at 1100, and 200's begins
// there with its start value, so 1150 gives 150.
TEST(TweenQueue, PlaysItsTweensOneAfterTheOtherFromTheSameFrame)
{
    std::vector<std::string> log;
    CTweenQueue queue;
    for (const int target : {100, 200, 300}) {
        auto tween = std::make_unique<TTween<int>>(
            [&log, target](int v) { log.push_back(std::to_string(target) + ":" + std::to_string(v)); }, target - 100,
            target, 100, 0);
        tween->SetCompletion([&log, target] { log.push_back("done " + std::to_string(target)); });
        queue.Append(std::move(tween));
    }
    EXPECT_FALSE(queue.Update(1000));
    EXPECT_FALSE(queue.Update(1100));
    EXPECT_FALSE(queue.Update(1150));
    EXPECT_FALSE(queue.Update(1200));
    // The last tween ends at 1300, the queue reports ended and holds no tweens.
    EXPECT_TRUE(queue.Update(1300));
    EXPECT_EQ(log,
        (std::vector<std::string> {"100:0", "100:100", "done 100", "200:100", "200:150", "200:200", "done 200",
            "300:200", "300:300", "done 300"}));
    EXPECT_EQ(queue.GetCount(), 0U);
}

TEST(TweenQueue, FinishJumpsEveryTweenToItsEndInOrder)
{
    std::vector<std::string> log;
    CTweenQueue queue;
    for (const int target : {10, 20}) {
        auto tween =
            std::make_unique<TTween<int>>([&log](int v) { log.push_back(std::to_string(v)); }, 0, target, 100, 0);
        tween->SetCompletion([&log] { log.push_back("done"); });
        queue.Append(std::move(tween));
    }
    EXPECT_FALSE(queue.Update(0));
    // Finish sets each tween's end value and runs its completion in append order, including the
    // one not yet started; the next Update then reports ended.
    queue.Finish();
    EXPECT_TRUE(queue.Update(50));
    EXPECT_EQ(log, (std::vector<std::string> {"0", "10", "done", "20", "done"}));
}

TEST(TweenQueue, StopEndsEveryTweenWhereItIs)
{
    std::vector<int> values;
    int completions = 0;
    CTweenQueue queue;
    for (int i = 0; i < 2; ++i) {
        auto tween = std::make_unique<TTween<int>>([&values](int v) { values.push_back(v); }, 0, 100, 100, 0);
        tween->SetCompletion([&completions] { ++completions; });
        queue.Append(std::move(tween));
    }
    EXPECT_FALSE(queue.Update(0));
    // Stop ends every tween where it is: the second never started, so it sets nothing, and no
    // completion runs.
    queue.Stop();
    EXPECT_TRUE(queue.Update(50));
    EXPECT_EQ(values, (std::vector<int> {0}));
    EXPECT_EQ(completions, 0);
}

TEST(TweenQueue, EmptyQueueEndsAtOnce)
{
    CTweenQueue queue;
    // With nothing queued, the first Update ends the queue.
    EXPECT_TRUE(queue.Update(0));
}

}  // namespace
}  // namespace navarel
