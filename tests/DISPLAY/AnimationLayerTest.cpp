/*
 * Tests CAnimationLayer's timeline, where frames are keyed by millisecond offsets from the start
 * time and read against a virtual clock that drives a CTimer. Each test sets the clock, renders,
 * and reads back which frame drew through the log that CNamedFrame writes into. A null frame is a
 * loop marker, and its offset becomes the period. The last non-marker entry only ends the frame
 * before it. Clones and a staged back copy are checked to share frames and start time with the
 * original.
 */
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/CNavarelLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

// A frame that writes its name into a shared log when drawn, with the
// horizontal offset and opacity it was drawn with.
class CNamedFrame : public CDisplayObject {
public:
    CNamedFrame(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log) { }

protected:
    // Alpha is rounded to the nearest integer by adding 0.5 before truncating, so 127.6 logs as
    // 128; tx is truncated.
    void OnRender(const CMatrix2D& world, float alpha, int) override
    {
        m_log->push_back(m_name + "@" + std::to_string(static_cast<int>(world.GetTx())) + "/" +
            std::to_string(static_cast<int>(alpha + 0.5f)));
    }

private:
    std::string m_name;
    // Points into the fixture's log, so the fixture must outlive every frame made by Frame.
    std::vector<std::string>* m_log;
};

class AnimationLayer : public ::testing::Test {
protected:
    AnimationLayer()
    {
        auto source = std::make_unique<CVirtualTimeSource>();
        // The fixture keeps a raw pointer to the source after the timer takes ownership, so
        // m_clock is usable only while m_timer lives.
        m_clock = source.get();
        m_timer = std::make_unique<CTimer>(std::move(source));
    }

    void SetTime(std::uint32_t milliseconds)
    {
        // Ticks run 1024 per millisecond, so 1000 ms is 1024000 ticks. Advance gets the difference
        // cast to 32 bits, so successive times must not decrease.
        const std::uint64_t target = std::uint64_t {milliseconds} << 10;
        m_clock->Advance(static_cast<std::uint32_t>(target - m_clock->GetTicks()));
    }

    std::shared_ptr<CNamedFrame> Frame(const std::string& name) { return std::make_shared<CNamedFrame>(name, m_log); }

    // What the animation draws at each time, "-" for nothing.
    std::vector<std::string> DrawnAt(CAnimationLayer& animation, const std::vector<std::uint32_t>& times)
    {
        std::vector<std::string> drawn;
        for (const std::uint32_t time : times) {
            SetTime(time);
            m_log.clear();
            animation.Render(CMatrix2D(), 255.0f);
            // Only the name before '@' is kept, and the check below expects at most one frame per
            // render.
            drawn.push_back(m_log.empty() ? "-" : m_log.front().substr(0, m_log.front().find('@')));
            EXPECT_LE(m_log.size(), 1U);
        }
        return drawn;
    }

    CVirtualTimeSource* m_clock = nullptr;
    std::unique_ptr<CTimer> m_timer;
    std::vector<std::string> m_log;
};

TEST_F(AnimationLayer, FramesShowUntilTheNextEntryAndNothingAfterTheLast)
{
    SetTime(1000);
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("a"));
    animation.AddFrame(Frame("b"), 100);
    animation.AddFrame(Frame("c"), 200);
    // Start at 1000 puts "a" at offset 0, and at 1199 offset 199 still precedes "c" at 200. From
    // 1200 on, "c" is the last entry with nothing after it, so nothing draws.
    EXPECT_EQ(DrawnAt(animation, {1000, 1099, 1100, 1199, 1200, 1300, 5000}),
        (std::vector<std::string> {"a", "a", "b", "b", "-", "-", "-"}));
}

TEST_F(AnimationLayer, ALoopMarkerRestartsTheTimeline)
{
    SetTime(1000);
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("a"));
    animation.AddFrame(Frame("b"), 100);
    animation.AddFrame(Frame("c"), 200);
    animation.AddFrame(nullptr, 300);
    // The marker at 300 makes the period 300 ms, so 1450 is offset 450 mod 300 = 150 and draws
    // "b". The last time is offset 900850, which mod 300 is 250, giving "c".
    EXPECT_EQ(DrawnAt(animation, {1000, 1150, 1250, 1299, 1300, 1450, 1599, 1600, 1600 + 300 * 3000 + 250}),
        (std::vector<std::string> {"a", "b", "c", "c", "a", "b", "c", "a", "c"}));
}

TEST_F(AnimationLayer, AFrameAddedAtAnExistingTimeReplacesIt)
{
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("a"));
    animation.AddFrame(Frame("b"), 100);
    animation.AddFrame(Frame("x"), 100);
    animation.AddFrame(nullptr, 200);
    // Three keys remain: 0, 100 (now "x") and the marker at 200.
    EXPECT_EQ(animation.GetTimeline().size(), 3U);
    EXPECT_EQ(DrawnAt(animation, {50, 150}), (std::vector<std::string> {"a", "x"}));
}

TEST_F(AnimationLayer, ALoopMarkerAtTimeZeroDrawsNothing)
{
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("a"));
    animation.AddFrame(nullptr, 0);
    // A period of zero leaves no offset for a frame, so nothing draws at any time.
    EXPECT_EQ(DrawnAt(animation, {0, 100}), (std::vector<std::string> {"-", "-"}));
}

TEST_F(AnimationLayer, StartBeginsAnEmptyTimelineNow)
{
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("old"));
    animation.AddFrame(Frame("late"), 100);
    SetTime(500);
    animation.Start(Frame("new"));
    EXPECT_EQ(animation.GetTimeline().size(), 1U);
    EXPECT_EQ(DrawnAt(animation, {500}), (std::vector<std::string> {"-"})) << "a last frame needs a later entry";
    animation.AddFrame(nullptr, 100);
    // The restart at 500 with a 100 ms period makes 650 offset 150, which mod 100 is 50, still the
    // only frame.
    EXPECT_EQ(DrawnAt(animation, {500, 550, 650}), (std::vector<std::string> {"new", "new", "new"}));
}

TEST_F(AnimationLayer, FramesAreDrawnWithTheAnimationsPlaceAndOpacity)
{
    CAnimationLayer animation(*m_timer);
    animation.SetLeft(30);
    animation.SetAlpha(128);
    animation.Start(Frame("a"));
    animation.AddFrame(nullptr, 100);
    animation.Render(CMatrix2D(), 255.0f);
    // Left 30 reaches the frame as world tx 30, and alpha 128 times the parent's 255 over 255
    // stays 128.
    EXPECT_EQ(m_log, (std::vector<std::string> {"a@30/128"}));
}

TEST_F(AnimationLayer, ACopySharesTheFramesAndTheStartTime)
{
    SetTime(200);
    CAnimationLayer animation(*m_timer);
    animation.Start(Frame("a"));
    animation.AddFrame(Frame("b"), 100);
    animation.AddFrame(nullptr, 200);
    const auto copy = std::dynamic_pointer_cast<CAnimationLayer>(animation.Clone(true));
    ASSERT_NE(copy, nullptr);
    // The copy holds the same shared_ptr at key 100.
    EXPECT_EQ(copy->GetTimeline().at(100), animation.GetTimeline().at(100));
    // Offsets count from the original start at 200: 250 is offset 50 and 350 is offset 150.
    EXPECT_EQ(DrawnAt(*copy, {250, 350}), (std::vector<std::string> {"a", "b"}));
    const auto blank = std::dynamic_pointer_cast<CAnimationLayer>(animation.Clone(false));
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->GetTimeline().empty());
}

// Frames added through a staged layer node reach the back copy only and show
// after the commit, while the front keeps playing the committed timeline.
TEST_F(AnimationLayer, FramesAddedToTheBackStateShowAfterTheCommit)
{
    auto animation = std::make_shared<CAnimationLayer>(*m_timer);
    animation->Start(Frame("a"));
    animation->AddFrame(nullptr, 100);
    CNavarelLayer node(animation, CNavarelLayer::Staging::Staged);
    auto* back = dynamic_cast<CAnimationLayer*>(node.PrepareBack());
    ASSERT_NE(back, nullptr);
    // The back is a separate object, so AddFrame on it leaves the front's timeline untouched.
    ASSERT_NE(back, animation.get());
    back->AddFrame(Frame("b"), 50);
    const auto drawn = [&] {
        m_log.clear();
        node.Render(CMatrix2D(), 255.0f);
        return m_log.empty() ? std::string("-") : m_log.front().substr(0, 1);
    };
    SetTime(60);
    // At 60 the front has only "a" before the marker at 100; after Commit the back's "b" at 50
    // applies.
    EXPECT_EQ(drawn(), "a");
    node.Commit();
    EXPECT_EQ(drawn(), "b");
}

}  // namespace
}  // namespace navarel
