/*
 * Drives the engine in-process through the [trans] and [reset] tags, stepping frames with the
 * process-wide tween registry advanced 17 ms ahead before each one. Each test writes main.iet,
 * calls Start, then steps frames and inspects the graphic context: its transition state and
 * progress, the capture layer's alpha, and whether the front state's layer 0 is the staged one.
 * Rule progress can also be set by hand and a frame rendered, so single pixels are checked against
 * reference renders. The destructor empties the registry after the engine is gone so no tween
 * carries over to the next test.
 */
#include "LayerTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "GRAPHICS/CGraphicContext.h"
#include "SAVE/CSaveData.h"

#include <string>

namespace navarel::test {
namespace {

// The engine with the tween registry advanced before every frame, as the
// main window does; bg.png is on the screen and scene.png staged.
class TransitionTags : public LayerEngineTest {
protected:
    // Layer 0 from bg is flipped to the front, then layer 0 is made again from scene, which stays
    // staged until a transition commits it.
    static constexpr const char* Staged = "[lyc id=0 file=bg]\n[flip]\n[lyc id=0 file=scene]\n";

    ~TransitionTags() override
    {
        // The registry is a process singleton, so tweens still registered here would otherwise be
        // advanced by the next test's frames.
        m_engine.reset();
        CTweenRegistry::GetInstance().DeleteAllTweens();
    }

    std::string TweenFrame(std::initializer_list<int> pressed = {})
    {
        // Frames are 17 ms apart, so a 340 ms transition lasts twenty frames and a 170 ms one ten.
        CTweenRegistry::GetInstance().UpdateTweens(m_now + 17);
        return Frame(pressed);
    }
    // Whether the screen shows the staged picture: the front state's layer
    // 0 is the one made from scene.png.
    bool Committed()
    {
        const auto& front = Graphics().GetRoot()->GetFrontChildren();
        const auto found = front.find("0");
        // Compares object identity: Layer("0") is the layer last made under id 0, the scene one,
        // so a front layer that is still bg's gives false.
        return found != front.end() && found->second.get() == Layer("0").get();
    }
    CGraphicContext::TransitionState Transition() { return Graphics().GetTransitionState(); }
};

// An absent input or input=1 lets a click end the transition at once and sets s.clickskip to 1;
// input=0 and input=2 turn the wait into a timed one that ignores the click.
TEST_F(TransitionTags, InputDecidesWhetherAClickEndsTheTransition)
{
    struct Case {
        const char* input;
        CNavarel::WaitState wait;
    };
    const Case cases[] = {
        {"", CNavarel::WaitState::Transition},
        {" input=1", CNavarel::WaitState::Transition},
        {" input=0", CNavarel::WaitState::TimedWait},
        {" input=2", CNavarel::WaitState::TimedWait},
    };
    for (const Case& c : cases) {
        Write("main.iet", std::string(Staged) + "[trans type=1 time=340" + c.input + "]\n[@]\n");
        Start();
        // A system variable: the previous case's value came back from
        // "system.dat".
        Engine().GetVariables().SetInt("s.clickskip", 0);
        TweenFrame();
        EXPECT_EQ(State(), c.wait) << c.input;
        EXPECT_EQ(Transition(), CGraphicContext::TransitionState::Plain);
        TweenFrame({Enter});
        const bool clickEnds = c.wait == CNavarel::WaitState::Transition;
        EXPECT_EQ(Committed(), clickEnds) << c.input;
        EXPECT_EQ(Engine().GetVariables().GetInt("s.clickskip"), clickEnds ? 1 : 0) << c.input;
        // Twenty frames of 17 ms cover the full 340 ms, so every case ends committed and waiting
        // at [@].
        for (int frame = 0; frame < 20; ++frame)
            TweenFrame();
        EXPECT_TRUE(Committed()) << c.input;
        EXPECT_EQ(Transition(), CGraphicContext::TransitionState::None) << c.input;
        EXPECT_EQ(State(), CNavarel::WaitState::ClickWait) << c.input;
    }
}

TEST_F(TransitionTags, CrossFadeRaisesTheCaptureAlphaOverItsTime)
{
    Write("main.iet", std::string(Staged) + "[trans type=1 time=170]\n[@]\n");
    Start();
    TweenFrame();
    EXPECT_EQ(Graphics().GetCaptureLayer()->GetAlpha(), 0);
    for (int frame = 0; frame < 6; ++frame)
        TweenFrame();
    // 127 is half of 255 with the fraction dropped, so six frames after the tag the fade is at its
    // middle and the old screen is still the front.
    EXPECT_EQ(Graphics().GetCaptureLayer()->GetAlpha(), 127);
    EXPECT_FALSE(Committed());
    for (int frame = 0; frame < 5; ++frame)
        TweenFrame();
    EXPECT_TRUE(Committed());
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

TEST_F(TransitionTags, TypeZeroCommitsAtOnce)
{
    Write("main.iet", std::string(Staged) + "[trans type=0]\n[@]\n");
    Start();
    TweenFrame();
    EXPECT_TRUE(Committed());
    EXPECT_EQ(State(), CNavarel::WaitState::Running) << "the frame ends after the tag";
    TweenFrame();
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

// Each rule is reported with its file and line, and neither starts a transition, so the script
// reaches [@] in the same frame with bg still in front.
TEST_F(TransitionTags, UnusableRulesAreReportedAndChangeNothing)
{
    Write("main.iet",
        std::string(Staged) +
            "[trans type=2 rule=nothing time=100 vague=0]\n"
            "[trans type=2 rule=rule_colour time=100 vague=0]\n[@]\n");
    Start();
    EXPECT_EQ(TweenFrame(),
        "main.iet(4): エクスターナルトランジション用のルール画像が読み込めません。\n"
        "main.iet(5): エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。\n");
    EXPECT_EQ(Transition(), CGraphicContext::TransitionState::None);
    EXPECT_FALSE(Committed());
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

TEST_F(TransitionTags, HardWipeShowsThePixelsWhoseRuleValueTheProgressHasReached)
{
    // The ramp's column x has the rule value x * 255 / 159.
    Write("main.iet", std::string(Staged) + "[trans type=2 rule=rule_ramp time=100000 vague=0]\n[@]\n");
    Start();
    TweenFrame();
    EXPECT_EQ(Transition(), CGraphicContext::TransitionState::Rule);
    EXPECT_EQ(Graphics().GetTransitionProgress(), 0);
    // Before the first rule value and past the last one.
    Graphics().SetTransitionProgress(-1, 0);
    const std::unique_ptr<ISurface> old = RenderFrame();
    // Progress -1 shows bg everywhere and 255 shows scene everywhere; these two renders are the
    // references for each column.
    Graphics().SetTransitionProgress(255, 0);
    const std::unique_ptr<ISurface> scene = RenderFrame();
    for (const int progress : {0, 1, 100, 254}) {
        Graphics().SetTransitionProgress(progress, 0);
        const std::unique_ptr<ISurface> frame = RenderFrame();
        for (int x = 0; x < GameWidth; ++x) {
            // For example at progress 100, column 62 has 62 * 255 / 159 = 99 and shows the scene,
            // column 63 has 101 and shows bg.
            const ISurface& expected = x * 255 / 159 <= progress ? *scene : *old;
            for (const int y : {0, 57, GameHeight - 1}) {
                // Only the low 24 bits are compared.
                ASSERT_EQ(frame->GetPixel(CPoint(x, y)) & 0xFFFFFFu,
                    const_cast<ISurface&>(expected).GetPixel(CPoint(x, y)) & 0xFFFFFFu)
                    << progress << ": " << x << "," << y;
            }
        }
    }
}

TEST_F(TransitionTags, ScaledScreensDrawTheRuleThroughTheCaptureLayersMask)
{
    // A window twice the game's size: the capture is drawn scaled, through
    // its masked copy.
    OpenWindow(2 * GameWidth, 2 * GameHeight);
    Write("main.iet", std::string(Staged) + "[trans type=2 rule=rule_ramp time=100000 vague=0]\n[@]\n");
    Start();
    TweenFrame();
    Graphics().SetTransitionProgress(127, 0);
    const std::unique_ptr<ISurface> frame = RenderFrame();
    // Allows a difference of 3 in each of the low three bytes, since the scaled drawing may blend
    // neighbouring pixels; 2x+1 is inside the 2x2 block of game pixel x.
    const auto near = [&frame](int x, int y, std::uint32_t colour) {
        const std::uint32_t pixel = frame->GetPixel(CPoint(x, y));
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference =
                static_cast<int>((pixel >> shift) & 255u) - static_cast<int>((colour >> shift) & 255u);
            if (difference < -3 || difference > 3)
                return false;
        }
        return true;
    };
    // Game pixel (10, 65) lies in a band of the scene, (150, 65) in a cell
    // of the background.
    EXPECT_TRUE(near(2 * 10 + 1, 2 * 65 + 1, 0xF0C828u)) << std::hex << frame->GetPixel(CPoint(21, 131));
    EXPECT_TRUE(near(2 * 150 + 1, 2 * 65 + 1, 0x707A64u)) << std::hex << frame->GetPixel(CPoint(301, 131));
}

TEST_F(TransitionTags, ResetFadesTheOldScreenOutOverTheNewGame)
{
    // Layer 1 is created but not flipped; the click at [@] runs [reset].
    Write("main.iet", "[lyc id=0 file=bg]\n[flip]\n[lyc id=1 file=arrow]\n[@]\n[reset]\n");
    Start();
    TweenFrame();
    const std::uint32_t before = RenderFrame()->GetPixel(CPoint(25, 25)) & 0xFFFFFFu;
    // After the reset the front layers and the saved layer recipes are empty while the capture, at
    // full alpha, still shows the old screen.
    TweenFrame({Enter});
    EXPECT_EQ(State(), CNavarel::WaitState::Transition);
    EXPECT_EQ(Transition(), CGraphicContext::TransitionState::Plain);
    EXPECT_EQ(Graphics().GetCaptureLayer()->GetAlpha(), 255);
    EXPECT_TRUE(Graphics().GetRoot()->GetFrontChildren().empty());
    EXPECT_TRUE(Engine().GetSaveData().GetLayerRecipes().empty());
    const std::unique_ptr<ISurface> shown = RenderFrame();
    EXPECT_EQ(shown->GetPixel(CPoint(25, 25)) & 0xFFFFFFu, before) << "the old screen is kept";
    // The fade lasts about a second, so after 30 frames the capture is partly transparent and
    // after 61 it is gone.
    for (int frame = 0; frame < 30; ++frame)
        TweenFrame();
    EXPECT_LT(Graphics().GetCaptureLayer()->GetAlpha(), 255);
    EXPECT_GT(Graphics().GetCaptureLayer()->GetAlpha(), 0);
    for (int frame = 0; frame < 31; ++frame)
        TweenFrame();
    EXPECT_EQ(Transition(), CGraphicContext::TransitionState::None);
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait) << "the boot script runs again";
}

}  // namespace
}  // namespace navarel::test
