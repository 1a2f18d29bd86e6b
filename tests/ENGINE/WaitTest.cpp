/*
 * Tests of the engine's wait states: timed, click and conditional waits, stop, the control and
 * command skips, and the wait-state bookkeeping. Each test writes main.iet, calls Start, then
 * drives the engine one Frame at a time and checks the debugprint log that frame returns, the wait
 * State and the caret. Keys passed to Frame are pressed in that frame, while keys put in
 * m_device.m_down stay held across frames. Frames are 17 ms apart: the first runs at 1017 and the
 * seventh at 1119.
 */
#include "EngineTestSupport.h"

namespace navarel::test {
namespace {

using Waits = EngineTest;
using State = CNavarel::WaitState;

TEST_F(Waits, TimedWaitEndsOnceItsTimeHasPassedAndNotByAClick)
{
    Write("main.iet", "[wait time=100]\n[debugprint data=done]\n[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "");  // at 1017 the wait ends at 1117
    EXPECT_EQ(State(), State::TimedWait);
    EXPECT_EQ(Frame({LeftButton}), "");
    // Frames 3 to 6 run at 1051, 1068, 1085 and 1102, all before 1117, so the wait holds through
    // them.
    for (int frame = 3; frame <= 6; ++frame)
        EXPECT_EQ(Frame(), "") << "frame " << frame;
    EXPECT_EQ(Frame(), "main.iet(2): debugprint done\n");  // 1119
}

TEST_F(Waits, TimeIsAnExpressionAndAbsentTimeEndsAtTheNextFrame)
{
    Write("macro.iet", "*pause\n[wait time=$ms]\n[return]\n");
    Write("main.iet", "[wait]\n[debugprint data=next]\n[pause ms=30]\n[debugprint data=paused]\n[exit]\n");
    Start();
    // A wait with no time takes the first frame and lets the script go on in the next.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "main.iet(2): debugprint next\n");
    // The macro's wait gets its time from the expression $ms, here 30, and the script goes on in
    // the following frame.
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame(), "main.iet(4): debugprint paused\n");
}

TEST_F(Waits, WaitWithInput1EndsByAClickBeforeItsTime)
{
    Write("main.iet", "[wait time=10000 input=1]\n[debugprint data=clicked]\n[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(State(), State::ClickWait);
    // While input=1 turns the wait into a click wait, the caret's glyph is suppressed, and the
    // click that ends the wait brings it back.
    EXPECT_TRUE(Engine().GetCaret().m_glyphSuppressed);
    EXPECT_EQ(Frame({LeftButton}), "main.iet(2): debugprint clicked\n");
    EXPECT_FALSE(Engine().GetCaret().m_glyphSuppressed);
}

TEST_F(Waits, WaitWithInput2IsSkippedEntirelyWhileControlSkipIsHeld)
{
    Write("main.iet", "[wait time=10000 input=2]\n[debugprint data=through]\n[exit]\n");
    Start();
    // Control is held before the first frame, so the wait is passed in the same frame that reaches
    // it.
    m_device.m_down.insert(Control);
    EXPECT_EQ(Frame(), "main.iet(2): debugprint through\n");
    EXPECT_TRUE(Engine().IsControlSkip());
    EXPECT_EQ(Engine().GetVariables().GetInt("s.status.controlskip"), 1);
}

TEST_F(Waits, WaitWithInput2WaitsWhenNotSkipping)
{
    Write("main.iet", "[wait time=10000 input=2]\n[debugprint data=through]\n[exit]\n");
    Start();
    // Without Control held, input=2 keeps the wait timed, so a click does not end it as it does
    // with input=1.
    EXPECT_EQ(Frame({LeftButton}), "");
    EXPECT_EQ(State(), State::TimedWait);
}

TEST_F(Waits, ConditionalWaitsEndAtTheNextFrameWhileNothingIsDisplayed)
{
    // Without message layers the text and the display animations are
    // finished already, and no effect plays in the awaited channel.
    for (const char* wait : {"[wait scenario=1]", "[wait scenario=2]", "[wait se=voice]"}) {
        SCOPED_TRACE(wait);
        Write("main.iet", std::string(wait) + "\n[debugprint data=next]\n[exit]\n");
        Start();
        // Even a condition that is met at once still takes the wait's own frame.
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(State(), State::TimedWait);
        EXPECT_EQ(Frame(), "main.iet(2): debugprint next\n");
    }
}

TEST_F(Waits, ClickWaitEndsByTheAdvanceKeysOnly)
{
    const struct {
        std::initializer_list<int> keys;
        bool advances;
    } cases[] = {
        {{LeftButton}, true},
        {{Enter}, true},
        {{137}, true},  // a wheel notch down, as the window reports it
        {{2}, false},
        {{Space}, false},
    };
    for (const auto& testCase : cases) {
        // Each case is traced by the code of its first key.
        SCOPED_TRACE(*testCase.keys.begin());
        Write("main.iet", "[@]\n[debugprint data=next]\n[exit]\n");
        Start();
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(State(), State::ClickWait);
        // A frame with no key leaves the click wait in place, so only the key in the next frame
        // can end it.
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(Frame(testCase.keys), testCase.advances ? "main.iet(2): debugprint next\n" : "");
    }
}

TEST_F(Waits, AltEnterDoesNotAdvance)
{
    Write("main.iet", "[@]\n[debugprint data=next]\n[exit]\n");
    Start();
    Frame();
    // Enter pressed while key 18 is held is ignored; once 18 is released, an empty frame runs, and
    // then a plain Enter advances.
    m_device.m_down.insert(18);
    EXPECT_EQ(Frame({Enter}), "");
    m_device.m_down.erase(18);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame({Enter}), "main.iet(2): debugprint next\n");
}

TEST_F(Waits, StopIsNotEndedByAClick)
{
    Write("main.iet", "[stop]\n[debugprint data=never]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    // A stop ignores clicks and stays Stopped.
    EXPECT_EQ(Frame({LeftButton}), "");
    EXPECT_EQ(State(), State::Stopped);
}

TEST_F(Waits, CommandSkipRunsThroughReadBlocksAndStopsAtTheFirstUnreadOne)
{
    Write("main.iet",
        "[@]\n[debugprint data=a]\n"
        "[@]\n[debugprint data=b]\n"
        "[@]\n"
        "[@]\n[debugprint data=c]\n[exit]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(Frame({LeftButton}), "main.iet(2): debugprint a\n");
    EXPECT_EQ(Frame({LeftButton}), "main.iet(4): debugprint b\n");
    ASSERT_EQ(State(), State::ClickWait);
    // Start then runs main.iet again from its first block.
    Engine().CloseStep();  // the window closes; the read marks are kept

    Start();
    EXPECT_EQ(Frame(), "");
    // Shift starts command skip during the first click wait, but that frame still ends with the
    // wait.
    EXPECT_EQ(Frame({Shift}), "");
    EXPECT_TRUE(Engine().IsCommandSkip());
    EXPECT_EQ(Engine().GetVariables().GetInt("s.status.commandskip"), 1);
    // Each click wait still ends its frame; skipping passes it in the next.
    // The sixth block is the first one never executed: skipping ends there
    // and its click wait holds.
    EXPECT_EQ(Frame(), "main.iet(2): debugprint a\n");
    EXPECT_EQ(Frame(), "main.iet(4): debugprint b\n");
    EXPECT_TRUE(Engine().IsCommandSkip());
    // This frame reaches the block that was never read, so command skip turns itself off and the
    // status variable drops to 0.
    EXPECT_EQ(Frame(), "");
    EXPECT_FALSE(Engine().IsCommandSkip());
    EXPECT_EQ(Engine().GetVariables().GetInt("s.status.commandskip"), 0);
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Engine().GetCaret().m_index, 6);
    EXPECT_EQ(Frame(), "");
}

TEST_F(Waits, StopSkipKeyEndsCommandSkipAndTheFrame)
{
    Write("main.iet", "[@]\n[debugprint data=a]\n[@]\n[exit]\n");
    Start();
    Frame();
    Frame({Shift});
    ASSERT_TRUE(Engine().IsCommandSkip());
    // Space ends the skip in that same frame, and the wait it stood in holds.
    EXPECT_EQ(Frame({Space}), "");
    EXPECT_FALSE(Engine().IsCommandSkip());
    EXPECT_EQ(State(), State::ClickWait);
}

TEST_F(Waits, ReturnAtTheOutermostLevelEndsTheScript)
{
    Write("main.iet", "[return]\n[debugprint data=never]\n");
    Start();
    EXPECT_EQ(Frame(), "");
    // Frames after the end run nothing, so the second line never prints.
    EXPECT_TRUE(Engine().IsEnded());
    EXPECT_EQ(Frame(), "");
}

TEST_F(Waits, EndWaitReturnsToThePreviousStateAndNothingLeavesTheFrozenState)
{
    Write("main.iet", "[@]\n[exit]\n");
    Start();
    Frame();
    // A wait its subsystem ends: the box wait, with no box open (the video
    // and HTTP waits, by contrast, end at once without a video or a
    // request).
    Engine().SetWaitState(State::Dialog);
    EXPECT_EQ(Engine().GetCaret().m_previousState, State::ClickWait);
    // A Dialog wait is not ended by a click; only EndWait leaves it, returning to the state
    // recorded in m_previousState.
    EXPECT_EQ(Frame({LeftButton}), "");
    Engine().EndWait();
    EXPECT_EQ(State(), State::ClickWait);

    Engine().SetWaitState(State::Frozen);
    // Setting Running while Frozen, and the EndWait after it, both leave the state Frozen.
    Engine().SetWaitState(State::Running);
    Engine().EndWait();
    EXPECT_EQ(State(), State::Frozen);
}

}  // namespace
}  // namespace navarel::test
