/*
 * Runs the [lytween], [tweenset], [lytweendel] and [scetween] tags in the engine, advancing the
 * process's tween registry 17 ms before each frame. Layer properties are sampled frame by frame
 * through a getter member pointer, and the save data's layer recipe is turned into text to show
 * what a save keeps while a tween runs and after it ends. The text tween definitions kept by
 * [scetween] are read back from the text tags and the back log. The destructor drops the engine
 * before emptying the registry so no tween outlives a test.
 */
#include "LayerTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CTextTags.h"
#include "TEXT/CBackLog.h"
#include "GRAPHICS/CGraphicContext.h"
#include "SAVE/CSaveData.h"

#include <string>
#include <vector>

namespace navarel::test {
namespace {

// The engine with the process's tween registry advanced at the start of
// every frame, before the input and the engine, as the main window does.
// Frames are 17 ms apart, so a tween of 170 ms takes ten frames.
class TweenTags : public LayerEngineTest {
protected:
    ~TweenTags() override
    {
        // The registry is a process singleton; tweens left in it would run during the next test.
        m_engine.reset();
        CTweenRegistry::GetInstance().DeleteAllTweens();
    }

    std::string TweenFrame(std::initializer_list<int> pressed = {})
    {
        CTweenRegistry::GetInstance().UpdateTweens(m_now + 17);
        return Frame(pressed);
    }
    // The values of a property of a layer over frames, read after each.
    std::vector<int> Track(const std::string& id, int (IDisplayObject::*property)() const, int frames)
    {
        std::vector<int> values;
        for (int frame = 0; frame < frames; ++frame) {
            TweenFrame();
            const std::shared_ptr<CNavarelLayer> node = Layer(id);
            values.push_back(node ? ((*node).*property)() : -1);
        }
        return values;
    }
    // The recipe of a layer as text: one "name key=value ..." per block.
    std::string Recipe(const std::string& id)
    {
        const CLayerRecipes& recipes = Engine().GetSaveData().GetLayerRecipes();
        const auto found = recipes.find(id);
        std::string text;
        if (found == recipes.end())
            return text;
        // One line per recipe block; keys come in the order GetParams yields them, which the
        // expected strings below give alphabetically.
        for (const CScriptBlock& block : found->second) {
            text += block.GetName();
            for (const auto& [key, value] : block.GetParams())
                text += " " + key + "=" + value;
            text += "\n";
        }
        return text;
    }
};

// loop=2 means two replays after the first play; each 17 ms frame moves 170 ms' worth of 0 to 100
// by 10, and the ended tween leaves only a lyprop of its final value in the recipe.
TEST_F(TweenTags, LoopPlaysThreeTimesFromTheStartAndRestsAtTheEnd)
{
    Write("main.iet", "[lyc id=0 file=arrow]\n[lytween id=0 param=left from=0 to=100 msec=170 loop=2]\n[stop]\n");
    Start();
    TweenFrame();
    EXPECT_EQ(Layer("0")->GetLeft(), 0) << "the start value is set at once";
    const std::vector<int> lefts = Track("0", &IDisplayObject::GetLeft, 40);
    std::vector<int> expected;
    // The first sample is taken in the frame in which the tween is first advanced, still at the
    // start value.
    expected.push_back(0);
    for (int play = 0; play < 3; ++play) {
        for (int step = 1; step <= 10; ++step)
            expected.push_back(step * 10);
    }
    expected.resize(40, 100);
    EXPECT_EQ(lefts, expected);
    EXPECT_EQ(Recipe("0"), "lyc file=arrow id=0\nlyprop id=0 left=100\n");
}

// Forward over ten frames (50 at index 10), back at 5 a frame (25 at index 15, 0 at index 20), and
// the recipe keeps the resting value 0.
TEST_F(TweenTags, YoyoPlaysForwardThenBackAndRestsAtFrom)
{
    Write("main.iet", "[lyc id=0 file=arrow]\n[lytween id=0 param=top from=0 to=50 msec=170 yoyo=1]\n[stop]\n");
    Start();
    TweenFrame();
    const std::vector<int> tops = Track("0", &IDisplayObject::GetTop, 25);
    EXPECT_EQ(tops[10], 50);
    EXPECT_EQ(tops[15], 25);
    EXPECT_EQ(tops[20], 0);
    EXPECT_EQ(tops[24], 0);
    EXPECT_EQ(Recipe("0"), "lyc file=arrow id=0\nlyprop id=0 top=0\n");
}

// The 85 ms delay holds alpha at 10 for five frames; the first step then adds 17/170 of 170,
// giving 27.
TEST_F(TweenTags, DelaySetsTheStartValueUntilItHasPassed)
{
    Write("main.iet", "[lyc id=0 file=arrow]\n[lytween id=0 param=alpha from=10 to=180 msec=170 delay=85]\n[stop]\n");
    Start();
    TweenFrame();
    EXPECT_EQ(Layer("0")->GetAlpha(), 10);
    const std::vector<int> alphas = Track("0", &IDisplayObject::GetAlpha, 16);
    EXPECT_EQ(alphas[0], 10);
    EXPECT_EQ(alphas[5], 10);
    EXPECT_EQ(alphas[6], 27);
    EXPECT_EQ(alphas[15], 180);
}

// sync=1 keeps the script in a timed wait beyond the ten frames of the tween and releases it to
// [@] only once left has reached 100.
TEST_F(TweenTags, SyncWaitsUntilTheTweenHasEnded)
{
    Write("main.iet", "[lyc id=0 file=arrow]\n[lytween id=0 param=left from=0 to=100 msec=170 sync=1]\n[@]\n");
    Start();
    TweenFrame();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(State(), CNavarel::WaitState::TimedWait) << frame;
        TweenFrame();
    }
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);
    TweenFrame();
    EXPECT_EQ(Layer("0")->GetLeft(), 100);
    EXPECT_EQ(State(), CNavarel::WaitState::ClickWait);
}

TEST_F(TweenTags, DeleteRemovesTheLayerWhenTheTweenEnds)
{
    Write("main.iet",
        "[lyc id=0 file=arrow]\n[lyc id=1 file=bg]\n"
        "[lytween id=0 param=xscale from=100 to=200 msec=170 delete=1]\n[stop]\n");
    Start();
    TweenFrame();
    // xscale is stored with 65536 as 100 percent, so from=100 reads back as 65536 at once.
    EXPECT_EQ(Layer("0")->GetXScale(), 65536);
    // While the tween runs, the recipe records the tween itself so a save can restart it.
    EXPECT_EQ(Recipe("0"), "lyc file=arrow id=0\nlytween delete=1 from=100 id=0 msec=170 param=xscale to=200\n");
    // After eleven frames the tween has ended and delete=1 has removed layer 0 and its recipe but
    // left layer 1.
    Track("0", &IDisplayObject::GetXScale, 11);
    EXPECT_EQ(Layer("0"), nullptr);
    EXPECT_NE(Layer("1"), nullptr);
    EXPECT_EQ(Recipe("0"), "");
}

TEST_F(TweenTags, EndlessTweensAreRecordedAsThemselvesAndLytweendelFinishesThem)
{
    // Finished on the way back, a back-and-forth tween rests at the end of
    // that leg unless an odd number of legs remains.
    struct Case {
        const char* tween;
        const char* recipe;
        int finished;
    };
    const Case cases[] = {
        {"loop=-1", "lyc file=arrow id=0\nlytween from=0 id=0 loop=-1 msec=170 param=left to=40\n", 40},
        {"repeat=-1", "lyc file=arrow id=0\nlytween from=0 id=0 msec=170 param=left repeat=-1 to=40\n", 40},
        {"yoyo=-1", "lyc file=arrow id=0\nlytween from=0 id=0 msec=170 param=left to=40 yoyo=-1\n", 0},
        {"yoyo=2", "lyc file=arrow id=0\nlyprop id=0 left=40\n", 40},
        {"loop=1 yoyo=1", "lyc file=arrow id=0\nlyprop id=0 left=40\n", 40},
    };
    // After fifteen frames the endless tweens are still running and recorded as lytween blocks,
    // while the finite ones have ended and left a lyprop; the click then runs [lytweendel].
    for (const Case& c : cases) {
        Write("main.iet",
            std::string("[lyc id=0 file=arrow]\n[lytween id=0 param=left from=0 to=40 msec=170 ") + c.tween +
                "]\n[@]\n[lytweendel id=0]\n[stop]\n");
        Start();
        TweenFrame();
        Track("0", &IDisplayObject::GetLeft, 15);
        EXPECT_EQ(Recipe("0"), c.recipe) << c.tween;
        TweenFrame({Enter});
        TweenFrame();
        // Whatever the case, the recipe no longer holds a lytween block after [lytweendel].
        EXPECT_EQ(Layer("0")->GetLeft(), c.finished) << c.tween;
        EXPECT_EQ(Recipe("0").find("lytween"), std::string::npos) << c.tween;
    }
}

// The set is held by the layer as a single tween, and its members set nothing until their turn;
// [lytweendel] jumps every remaining member to its end.
TEST_F(TweenTags, TweenSetPlaysItsTweensOneAfterAnotherAndLytweendelEndsThemAll)
{
    Write("main.iet",
        "[lyc id=0 file=arrow]\n"
        "[tweenset]\n"
        "[lytween id=0 param=left from=5 to=10 msec=170]\n"
        "[lytween id=0 param=top from=0 to=20 msec=170]\n"
        "[lytween id=0 param=alpha from=255 to=100 msec=170]\n"
        "[/tweenset]\n"
        "[@]\n[lytweendel id=0]\n[stop]\n");
    Start();
    TweenFrame();
    const std::shared_ptr<CNavarelLayer> node = Layer("0");
    EXPECT_EQ(node->GetLeft(), 0) << "recorded tweens set nothing until they play";
    EXPECT_EQ(node->GetTweens().size(), 1u);
    Track("0", &IDisplayObject::GetLeft, 12);
    EXPECT_EQ(node->GetLeft(), 10);
    // Twelve frames give the left tween its ten steps and the top tween one step, 20 / 10 = 2,
    // while the alpha tween has not started.
    EXPECT_EQ(node->GetTop(), 2) << "the second starts in the frame the first ends";
    EXPECT_EQ(node->GetAlpha(), 255);
    TweenFrame({Enter});
    TweenFrame();
    EXPECT_EQ(node->GetTop(), 20);
    EXPECT_EQ(node->GetAlpha(), 100);
    EXPECT_TRUE(node->GetTweens().empty());
}

// With debug level 2 a missing layer, by id or with ~, is logged; an unknown param and a
// [lytweendel] of a missing id are not, and change nothing.
TEST_F(TweenTags, TheRootAndMissingTargetsAndUnknownProperties)
{
    Configure("ini.DebugLevel", 2);
    Write("main.iet",
        "[lytween id=none param=left from=0 to=10 msec=170]\n"
        "[lytween id=~none param=left from=0 to=10 msec=170]\n"
        "[lyc id=0 file=arrow]\n"
        "[lytween id=0 param=colour from=0 to=10 msec=170]\n"
        "[lytween id=! param=top from=5 to=10 msec=170]\n"
        "[lytweendel id=none]\n[stop]\n");
    Start();
    EXPECT_EQ(TweenFrame(),
        "main.iet(1): [lytween id=\"none\"] 指定されたレイヤーが見つかりません。\n"
        "main.iet(2): [lytween id=\"~none\"] 指定されたレイヤーが見つかりません。\n");
    EXPECT_EQ(Recipe("0"), "lyc file=arrow id=0\n");
    // id=! targets the root, whose top takes the from value at once and reaches 10 after ten
    // frames.
    EXPECT_EQ(Graphics().GetRoot()->GetTop(), 5);
    Track("0", &IDisplayObject::GetTop, 11);
    EXPECT_EQ(Graphics().GetRoot()->GetTop(), 10);
}

TEST_F(TweenTags, InterfaceObjectsTweenAndFinish)
{
    Write("main.iet", "[lytween id=~ui param=left from=0 to=100 msec=1700]\n[@]\n[lytweendel id=~ui]\n[stop]\n");
    Start();
    auto object = std::make_shared<CNavarelLayer>();
    // The interface object is registered after Start but before the first frame runs the tag, so
    // the ~ui lookup finds it.
    Graphics().GetInterfaceObjects()["ui"].object = object;
    TweenFrame();
    TweenFrame();
    TweenFrame();
    // One 17 ms step of 1700 ms moves left by 100 / 100 = 1; [lytweendel] after the click finishes
    // it at 100.
    EXPECT_EQ(object->GetLeft(), 1);
    TweenFrame({Enter});
    TweenFrame();
    EXPECT_EQ(object->GetLeft(), 100);
}

TEST_F(TweenTags, SceneTweenKeepsTheTextTweenDefinitions)
{
    // Ease names map to numbers (easeout_quad 2, none 0, an unknown name 31); an entire prefix
    // sets entire and the base param.
    Write("main.iet", "[scetween mode=add type=in param=alpha ease=easeout_quad diff=-255 msec=300 delay=20]\n"
                      "[scetween mode=add type=in param=entirexscale ease=none diff=150 msec=100 randomdelay=1]\n"
                      "[scetween mode=add type=hide param=colour ease=unknown]\n"
                      "[scetween mode=add type=backlog_up_out param=top diff=5]\n"
                      "[scetween mode=add type=sideways param=top]\n"
                      "[scetween mode=add type=show param=top]\n[scetween mode=init type=show]\n[stop]\n");
    Start();
    TweenFrame();
    using List = CTextTags::TweenList;
    CTextTags& text = Engine().GetText();
    const std::vector<CTextTweenInfo>& in = text.GetTweens("", List::In);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].param, CTextTweenInfo::PARAM_ALPHA);
    EXPECT_FALSE(in[0].entire);
    EXPECT_EQ(in[0].ease, 2);
    EXPECT_EQ(in[0].diff, -255);
    EXPECT_EQ(in[0].msec, 300);
    EXPECT_EQ(in[0].delay, 20);
    EXPECT_FALSE(in[0].out);
    EXPECT_EQ(in[1].param, CTextTweenInfo::PARAM_XSCALE);
    EXPECT_TRUE(in[1].entire);
    EXPECT_EQ(in[1].ease, 0);
    // diff=150 for a scale becomes 150 * 65536 / 100 = 98304.
    EXPECT_EQ(in[1].diff, 98304);
    EXPECT_TRUE(in[1].randomdelay);
    const std::vector<CTextTweenInfo>& hide = text.GetTweens("", List::Hide);
    ASSERT_EQ(hide.size(), 1u);
    // An unknown param is still kept, with value 6, and type=hide marks the entry as an out tween.
    EXPECT_EQ(hide[0].param, 6) << "plays no tween";
    EXPECT_EQ(hide[0].ease, 31);
    EXPECT_TRUE(hide[0].out);
    const std::vector<CTextTweenInfo>& backlogUpOut = text.GetBackLog().GetTweens(CBackLog::TweenList::UpOut);
    ASSERT_EQ(backlogUpOut.size(), 1u);
    EXPECT_TRUE(backlogUpOut[0].out);
    // mode=init for type=show empties the show list filled by the add before it.
    EXPECT_TRUE(text.GetTweens("", List::Show).empty());
    // Definitions are kept per name; the empty name's lists do not appear under another name.
    EXPECT_TRUE(text.GetTweens("other", List::In).empty());
}

}  // namespace
}  // namespace navarel::test
