/*
 * Checks how a layer's pointer events follow the cursor and the left button frame by frame: hit
 * tests against the alpha threshold, rollover and rollout at crossings, and dragging by a press or
 * by lydrag. ShowRing starts a one-ring scenario and then hangs closures on the layer that append
 * each event's name to m_events. MoveTo, Hold and Release change the fake device, each Frame turns
 * the device state into events, and TakeEvents drains them. A test that uses m_ring must call
 * ShowRing first, since m_ring is set only there.
 */
#include "LayerTestSupport.h"

namespace navarel::test {
namespace {

// The ring image (40 by 40) is placed at (20, 20): its body is opaque, its
// inside fully transparent and its corners at alpha 100. The window has the
// game's size, so client and game pixels are the same.
class LayerEvents : public LayerEngineTest {
protected:
    // (35, 20) in the layer, on the ring's opaque band.
    static constexpr platform::CIntPoint Body {55, 40};
    // (20, 20) in the layer, the middle of the transparent inside.
    static constexpr platform::CIntPoint Inside {40, 40};
    // (1, 1) in the layer, a corner pixel at alpha 100.
    static constexpr platform::CIntPoint Corner {21, 21};
    // (80, 80) from the layer's origin, beyond its 40 by 40 size.
    static constexpr platform::CIntPoint Outside {100, 100};

    // Shows the ring with the given extra lyprop parameters and attaches
    // counting handlers to it.
    void ShowRing(const std::string& properties)
    {
        Write("main.iet",
            "[lyc id=ring file=ring]\n"
            "[lyprop id=ring left=20 top=20 " +
                properties +
                "]\n"
                "[flip]\n"
                "[stop]\n");
        Start();
        // The cursor starts outside, so the first move onto the ring is a crossing that fires
        // rollover.
        m_device.m_cursor = Outside;
        Frame();
        m_ring = Layer("ring");
        ASSERT_NE(m_ring, nullptr);
        // The handlers are attached after the first frame, since the layer exists only once the
        // scenario has run its lyc.
        m_ring->SetOnClick([this] { m_events += "click "; });
        m_ring->SetOnRollover([this] { m_events += "over "; });
        m_ring->SetOnRollout([this] { m_events += "out "; });
        m_ring->SetOnDragIn([this] { m_events += "dragin "; });
        m_ring->SetOnDrag([this] { m_events += "drag "; });
        m_ring->SetOnDragOut([this] { m_events += "dragout "; });
    }
    void MoveTo(platform::CIntPoint point) { m_device.m_cursor = point; }
    void Hold() { m_device.m_down.insert(LeftButton); }
    void Release() { m_device.m_down.erase(LeftButton); }
    // The events of the frames run since the last call.
    std::string TakeEvents() { return std::exchange(m_events, {}); }

    std::shared_ptr<CNavarelLayer> m_ring;
    std::string m_events;
};

TEST_F(LayerEvents, ClickHitsPixelsWhoseAlphaReachesTheThreshold)
{
    // A pixel is hit when its alpha is at least the threshold: threshold 0 takes even the
    // transparent inside, and the corner's alpha of 100 passes at 100 but not at 101.
    const struct {
        const char* threshold;
        platform::CIntPoint point;
        bool hit;
    } cases[] = {
        {"0", Body, true},
        {"0", Inside, true},
        {"0", Outside, false},
        {"128", Body, true},
        {"128", Inside, false},
        {"128", Corner, false},
        {"100", Corner, true},
        {"101", Corner, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("threshold ") + c.threshold + " at " + std::to_string(c.point.x) + "," +
            std::to_string(c.point.y));
        // Each case restarts the scenario, giving a fresh ring and fresh handlers.
        ShowRing(std::string("clickablethreshold=") + c.threshold);
        MoveTo(c.point);
        // A frame without the button comes first, so any rollover it fires is drained before the
        // click is checked.
        Frame();
        TakeEvents();
        Frame({LeftButton});
        EXPECT_EQ(TakeEvents(), c.hit ? "click " : "");
    }
}

TEST_F(LayerEvents, RolloverAndRolloutFireOnceAtEachCrossing)
{
    ShowRing("clickablethreshold=128");
    const struct {
        platform::CIntPoint point;
        const char* events;
    } steps[] = {
        {Body, "over "},
        {Body, ""},
        {Inside, "out "},
        {Body, "over "},
        {Outside, "out "},
        {Outside, ""},
    };
    for (const auto& step : steps) {
        MoveTo(step.point);
        Frame();
        EXPECT_EQ(TakeEvents(), step.events) << step.point.x << "," << step.point.y;
    }
}

TEST_F(LayerEvents, DraggableLayerFollowsThePointerAndNeverClicks)
{
    ShowRing("draggable=1");
    MoveTo(Body);
    Frame();
    EXPECT_EQ(TakeEvents(), "over ");

    Hold();
    Frame();
    EXPECT_EQ(TakeEvents(), "dragin ") << "a press on a draggable layer starts a drag, no click";
    // Small steps keep the cursor on the ring, which is hit-tested before
    // it moves.
    MoveTo({Body.x + 2, Body.y - 1});
    Frame();
    EXPECT_EQ(TakeEvents(), "drag ");
    // The layer moved by the cursor's step of (2, -1) from its start at (20, 20).
    EXPECT_EQ(m_ring->GetLeft(), 22);
    EXPECT_EQ(m_ring->GetTop(), 19);
    MoveTo({Body.x + 4, Body.y - 1});
    Frame();
    EXPECT_EQ(TakeEvents(), "drag ");
    Release();
    Frame();
    EXPECT_EQ(TakeEvents(), "dragout ");
    MoveTo(Outside);
    Frame();
    // 24 is 20 plus the 4 the cursor moved in all before the release.
    EXPECT_EQ(m_ring->GetLeft(), 24) << "the layer stays where the drag ended";
    EXPECT_EQ(TakeEvents(), "out ");
}

TEST_F(LayerEvents, LydragStartsADragWithoutAPress)
{
    Write("main.iet",
        "[lyc id=ring file=ring]\n"
        "[lyc id=still file=ring]\n"
        "[lyprop id=ring left=20 top=20 draggable=1]\n"
        "[flip]\n"
        "[@]\n"
        "[lydrag id=ring]\n"
        "[lydrag id=still]\n"
        "[stop]\n");
    Start();
    MoveTo(Outside);
    Frame();
    const auto ring = Layer("ring");
    const auto still = Layer("still");
    ASSERT_NE(ring, nullptr);
    ring->SetOnDragIn([this] { m_events += "dragin "; });
    ring->SetOnDragOut([this] { m_events += "dragout "; });
    still->SetOnDragIn([this] { m_events += "still "; });
    // The click wait is ended with Enter, so the button is not down yet.
    Frame({Enter});
    EXPECT_EQ(TakeEvents(), "dragin ") << "only a draggable layer starts a drag";
    Hold();
    MoveTo({Outside.x - 20, Outside.y + 3});
    Frame();
    // The layer moves by the cursor's change since the drag began at Outside, (-20, +3), from (20,
    // 20) to (0, 23).
    EXPECT_EQ(ring->GetLeft(), 0);
    EXPECT_EQ(ring->GetTop(), 23);
    Release();
    Frame();
    EXPECT_EQ(TakeEvents(), "dragout ");
    // "still" is not draggable, so lydrag leaves it at left 0.
    EXPECT_EQ(still->GetLeft(), 0);
}

}  // namespace
}  // namespace navarel::test
