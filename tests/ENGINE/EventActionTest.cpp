// Event actions of layers and keys in whole scenarios: the player clicks
// layers and presses keys while the scenario waits, and the actions jump,
// call or queue a tag as the scenario registered them.
#include "LayerTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CEventTags.h"
#include "SAVE/CSaveData.h"

namespace navarel::test {
namespace {

using State = CNavarel::WaitState;

// Two rings (40 by 40, opaque body) on top of each other at (20, 20), the
// lower one "a", and a third one "c" apart at (100, 60); the cursor rests
// on the body of the pair.
class EventActions : public LayerEngineTest {
protected:
    // Pair falls on the opaque body of both stacked rings: 55 minus 20 and 40 minus 20 put it at
    // (35, 20) inside the 40 by 40 image.
    static constexpr platform::CIntPoint Pair {55, 40};
    // Apart hits "c" at the same body spot, 135 minus 100 and 80 minus 60, and lies right of the
    // pair, whose right edge is at 60.
    static constexpr platform::CIntPoint Apart {135, 80};
    static constexpr const char* Rings = "[lyc id=a file=ring][lyprop id=a left=20 top=20]"
                                         "[lyc id=b file=ring][lyprop id=b left=20 top=20]"
                                         "[lyc id=c file=ring][lyprop id=c left=100 top=60][flip]\n";

    // The cursor is placed only after Start, so the first Frame a test runs already sees it
    // resting on the pair.
    std::string StartWith(const std::string& script)
    {
        Write("main.iet", script);
        const std::string log = Start();
        m_device.m_cursor = Pair;
        return log;
    }
    // Joins the logs of the given number of frames, each run with no key down.
    std::string Frames(int count)
    {
        std::string log;
        for (int frame = 0; frame < count; ++frame)
            log += Frame();
        return log;
    }
    // Moves and presses in the same frame, so the press is hit-tested at the new point.
    std::string ClickAt(platform::CIntPoint point)
    {
        m_device.m_cursor = point;
        return Frame({LeftButton});
    }
};

TEST_F(EventActions, OverlappingLayersTakeOneClickUnlessTheFirstLetsItPassThrough)
{
    const struct {
        const char* penetration;
        const char* log;
    } cases[] = {
        // The walk reaches "a" first. Both calls run when "a" lets the
        // click through: "b" is called last, from inside the call of "a",
        // so it runs first.
        {"0", "  main.iet(6): debugprint a\n"},
        {"1", "    main.iet(9): debugprint b\n  main.iet(6): debugprint a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("penetration=") + c.penetration);
        // call=1 makes each action a call that the label's [return] ends; a logged line's indent
        // grows by two spaces for each call level.
        StartWith(std::string(Rings) + "[setonclick id=a label=a call=1 penetration=" + c.penetration +
            "]\n"
            "[setonclick id=b label=b call=1]\n"
            "[stop]\n"
            "*a\n"
            "[debugprint data=a]\n"
            "[return]\n"
            "*b\n"
            "[debugprint data=b]\n"
            "[return]\n");
        // The first frame runs the registrations and reaches the stop without output.
        EXPECT_EQ(Frame(), "");
        EXPECT_EQ(ClickAt(Pair), c.log);
        EXPECT_EQ(State(), State::Stopped);
        EXPECT_EQ(Frames(2), "") << "one press is one click";
    }
}

TEST_F(EventActions, AClickThatCallsFromAClickWaitReturnsIntoTheWait)
{
    StartWith(std::string(Rings) +
        "[setonclick id=c label=menu call=1]\n"
        "[debugprint data=waiting]\n"
        "[@]\n"
        "[debugprint data=after]\n"
        "[exit]\n"
        "*menu\n"
        "[debugprint data=menu]\n"
        "[return]\n");
    EXPECT_EQ(Frame(), "main.iet(3): debugprint waiting\n");
    EXPECT_EQ(ClickAt(Apart), "  main.iet(8): debugprint menu\n") << "the click ran the call, not the wait";
    // The call returned into the click wait, which neither the click nor the frames after it end;
    // only Enter does.
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Frames(3), "");
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Frame({Enter}), "main.iet(5): debugprint after\n");
}

TEST_F(EventActions, AQueuedHandlerWaitsForTheStopToEndAndAJumpDropsIt)
{
    StartWith(std::string(Rings) +
        "[setonclick id=a handler=debugprint data=queued]\n"
        "[setonclick id=c label=jumped]\n"
        "[stop]\n"
        "*jumped\n"
        "[debugprint data=jumped]\n"
        "[stop]\n");
    Frame();
    // The click at the pair reaches the handler of "a", which is only queued, so nothing is
    // logged.
    EXPECT_EQ(ClickAt(Pair), "");
    EXPECT_EQ(Frames(3), "") << "a queued tag does not run while the stop lasts";
    ASSERT_EQ(Engine().GetCaret().m_pendingBlocks.size(), 1u);
    EXPECT_EQ(Engine().GetCaret().m_pendingBlocks.front().GetName(), "debugprint");
    // The jump to *jumped discards the queued debugprint, so it never runs.
    EXPECT_EQ(ClickAt(Apart), "main.iet(6): debugprint jumped\n");
    EXPECT_TRUE(Engine().GetCaret().m_pendingBlocks.empty());
    EXPECT_EQ(Frames(3), "");
}

TEST_F(EventActions, AQueuedHandlerRunsBeforeTheNextBlockOnceTheClickWaitEnds)
{
    StartWith(std::string(Rings) +
        "[setonclick id=c handler=debugprint data=queued]\n"
        "[wait time=100000 input=1]\n"
        "[debugprint data=next]\n"
        "[stop]\n");
    // Leaves the scenario in the wait, which input=1 lets a click end.
    Frame();
    EXPECT_EQ(ClickAt(Apart), "main.iet(2): debugprint queued\nmain.iet(4): debugprint next\n")
        << "the click on the layer also ends the wait";
}

TEST_F(EventActions, EventsDuringHideModeAndTheBacklogRunWhenTheyEnd)
{
    StartWith(std::string(Rings) +
        "[hide]\n"
        "[setonclick id=c label=clicked call=1]\n"
        "[@]\n"
        "[debugprint data=after]\n"
        "[stop]\n"
        "*clicked\n"
        "[debugprint data=clicked]\n"
        "[return]\n");
    Frame();
    // Space at the click wait puts the engine into the Hidden state without running anything.
    EXPECT_EQ(Frame({Space}), "");
    ASSERT_EQ(State(), State::Hidden);
    // The click shows the message layers again; the action deferred while
    // they were hidden runs then.
    EXPECT_EQ(ClickAt(Apart), "");
    // The deferred call runs one frame after the click and returns into the click wait.
    EXPECT_EQ(Frame(), "  main.iet(8): debugprint clicked\n");
    EXPECT_EQ(State(), State::ClickWait);
    EXPECT_EQ(Frame({Enter}), "main.iet(5): debugprint after\n");
}

TEST_F(EventActions, KeyPressEventsRunAtClickWaitsAndStopsOnly)
{
    // The key code that setonpush and delonpush name below.
    constexpr int KeyK = 75;
    StartWith("[setonpush key=75 label=pushed call=1]\n"
              "[wait time=50]\n"
              "[debugprint data=stopped]\n"
              "[stop]\n"
              "*pushed\n"
              "[debugprint data=pushed]\n"
              "[delonpush key=75]\n"
              "[return]\n");
    EXPECT_EQ(Frame({KeyK}), "") << "not during a timed wait";
    EXPECT_EQ(Frames(4), "main.iet(3): debugprint stopped\n");
    EXPECT_EQ(Frame({KeyK}), "") << "the action ends the frame";
    // The action runs in the frame after the press; being a call, it returns into the stop.
    EXPECT_EQ(Frame(), "  main.iet(6): debugprint pushed\n");
    EXPECT_EQ(State(), State::Stopped);
    EXPECT_EQ(Frame({KeyK}), "") << "delonpush removed the event";
    // delonpush leaves no key event registered at all.
    EXPECT_TRUE(Engine().GetEvents().GetKeyEvents().empty());
}

TEST_F(EventActions, LayerEventTagsAreKeptInTheLayerRecipeWithTheirFile)
{
    Write("sub.iet",
        "*events\n[setonclick id=a label=x]\n[setonrollover id=a handler=lyprop alpha=0]\n"
        "[delonclick id=a]\n[setonclick id=a label=y]\n[setonclick id=none label=z]\n[return]\n");
    // The event tags run from inside sub.iet, so that is the file recorded with a label.
    StartWith(std::string(Rings) + "[call file=sub.iet label=events]\n[stop]\n");
    Frame();
    const CLayerRecipes& recipes = Engine().GetSaveData().GetLayerRecipes();
    const auto recipe = recipes.find("a");
    ASSERT_NE(recipe, recipes.end());
    std::vector<std::string> names;
    // The recipe lists the blocks that rebuild "a", in the order they are kept.
    for (const CScriptBlock& block : recipe->second)
        names.push_back(block.GetName());
    // The latest tag of an event replaces the earlier ones.
    EXPECT_EQ(names, std::vector<std::string>({"lyc", "lyprop", "setonrollover", "setonclick"}));
    EXPECT_EQ(*recipe->second.back().FindParam("label"), "y");
    EXPECT_EQ(*recipe->second.back().FindParam("file"), "sub.iet") << "a label's file is the registering one";
    EXPECT_EQ(recipe->second[2].FindParam("file"), nullptr) << "a handler alone moves nowhere";
    EXPECT_FALSE(recipes.contains("none")) << "a layer that does not exist gets nothing";
}

TEST_F(EventActions, RolloverRunsOnceAFrameLikeClicks)
{
    StartWith(std::string(Rings) +
        "[setonrollover id=a label=a call=1]\n"
        "[setonrollover id=b label=b call=1]\n"
        "[stop]\n"
        "*a\n"
        "[debugprint data=a]\n"
        "[return]\n"
        "*b\n"
        "[debugprint data=b]\n"
        "[return]\n");
    // (150, 5) lies outside all three rings, so the move onto the pair that follows is a crossing.
    m_device.m_cursor = {150, 5};
    Frame();
    m_device.m_cursor = Pair;
    // Only "a", the one reached first, runs; "b" under the same cursor gets no rollover, as a
    // click without penetration reaches only one layer.
    EXPECT_EQ(Frame(), "  main.iet(6): debugprint a\n");
}

}  // namespace
}  // namespace navarel::test
