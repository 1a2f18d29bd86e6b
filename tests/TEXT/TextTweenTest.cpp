/*
 * Checks how CTextRenderer turns printed text and CTextTweenInfo lists into integer tweens, using
 * CRecordingTweens, which installs itself as the tween starter and controller and logs each
 * request instead of animating. Each test prints into a renderer whose only font is a CFixedFont
 * named Tweened, then inspects display sequences, the delays and ranges of started tweens, and
 * which ids were finished. Tween ids are 1-based positions in the started list, so expectations on
 * finished can name them directly.
 */
#include "TextTestSupport.h"

#include "DISPLAY/ITweenControl.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CTextRenderer.h"
#include "TEXT/ITextTweenStarter.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

// A tween registry that records what it is asked.
class CRecordingTweens : public ITextTweenStarter, public ITweenControl {
public:
    struct CStarted {
        std::function<void(int)> setter;
        int from;
        int to;
        int msec;
        int delay;
        int ease;
        int pingpong;
    };

    // Registering here and clearing in the destructor ties the global hooks to this object's
    // lifetime; the fixture declares it first, so it is built before the renderer and torn down
    // after it.
    CRecordingTweens()
    {
        SetTextTweenStarter(this);
        SetTweenControl(this);
    }
    ~CRecordingTweens() override
    {
        SetTextTweenStarter(nullptr);
        SetTweenControl(nullptr);
    }

    int StartIntegerTween(
        std::function<void(int)> setter, int from, int to, int msec, int delay, int ease, int pingpong) override
    {
        started.push_back({std::move(setter), from, to, msec, delay, ease, pingpong});
        // The id is the new list size, so the first tween is 1 and id - 1 indexes started.
        running.insert(static_cast<int>(started.size()));
        return static_cast<int>(started.size());
    }
    void RunOutPingPong(int id) override { runOut.push_back(id); }
    bool IsTweenRunning(int id) const override { return running.contains(id); }
    void StopTween(int id) override { running.erase(id); }
    void FinishTween(int id) override
    {
        // Only a still-running tween is driven to its end value through its setter; every call,
        // even for a stopped or unknown id, is logged in finished.
        if (running.erase(id) != 0)
            started[static_cast<std::size_t>(id) - 1].setter(started[static_cast<std::size_t>(id) - 1].to);
        finished.push_back(id);
    }

    std::vector<CStarted> started;
    std::set<int> running;
    std::vector<int> finished;
    std::vector<int> runOut;
};

class TextTweenTest : public ::testing::Test {
protected:
    TextTweenTest()
    {
        auto fonts = std::make_shared<CFontRenderer>(
            std::vector<std::shared_ptr<CFont>> {std::make_shared<test::CFixedFont>("Tweened")}, &m_surfaces);
        m_renderer = std::make_unique<CTextRenderer>(fonts, &m_layers);
        m_renderer->SetCharset(2);
        CTextProperty property;
        // Both faces must name the only font, whose Select fails for any other face.
        property.face = property.rubyface = "Tweened";
        property.size = 20;
        property.rubysize = 10;
        m_renderer->SetProperty(property);
    }
    // Delays of every started tween, in start order.
    std::vector<int> Delays() const
    {
        std::vector<int> delays;
        for (const auto& tween : m_tweens.started)
            delays.push_back(tween.delay);
        return delays;
    }

    CRecordingTweens m_tweens;
    // Surfaces and layers are declared before the renderer, which keeps pointers to them, so they
    // are destroyed after it.
    CSurfaceFactory m_surfaces;
    CLayerFactory m_layers {nullptr, nullptr};
    std::unique_ptr<CTextRenderer> m_renderer;
};

TEST_F(TextTweenTest, DisplayOrderSpreadsRubyOverItsBase)
{
    m_renderer->AddText("あい", "かきく");
    m_renderer->Print("う");
    std::deque<std::int32_t> chars;
    std::deque<float> ruby;
    std::deque<std::int32_t> blocks;
    m_renderer->MakeSequences(0, chars, ruby, blocks);
    EXPECT_EQ(chars, (std::deque<std::int32_t> {0, 1, 2}));
    ASSERT_EQ(ruby.size(), 3u);
    // Three ruby characters over two base characters advance 2/3 of a base position each: 0, 2/3,
    // 4/3.
    EXPECT_FLOAT_EQ(ruby[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(ruby[2], 4.0f / 3.0f);
    // Block starts: the ruby block at character 0 and the printed う at character 2.
    EXPECT_EQ(blocks, (std::deque<std::int32_t> {0, 2}));
    m_renderer->MakeSequences(5, chars, ruby, blocks);
    EXPECT_EQ(chars, (std::deque<std::int32_t> {0}));
    EXPECT_TRUE(ruby.empty());
    EXPECT_EQ(blocks, (std::deque<std::int32_t> {0, 2}));
}

TEST_F(TextTweenTest, AppearanceTweensRunPerCharacterInDisplayOrder)
{
    m_renderer->AddText("あい", "かきく");
    m_renderer->Print("う");
    CTextTweenInfo fade;
    fade.param = CTextTweenInfo::PARAM_ALPHA;
    fade.diff = -255;
    fade.msec = 300;
    fade.delay = 10;
    fade.ease = 4;
    m_renderer->PlayTweens({fade}, false);
    // Start order is あ, い, the three ruby characters, then う. Base delays are index × 10 (0, 10,
    // 20); ruby delays are the fractional position × 10 truncated: 2/3 × 10 = 6.67 gives 6, 4/3 ×
    // 10 = 13.33 gives 13.
    EXPECT_EQ(Delays(), (std::vector<int> {0, 10, 0, 6, 13, 20}));
    EXPECT_EQ(m_tweens.started[0].from, 0);
    // The end value is the character's full alpha, 255, with the ease passed through unchanged.
    EXPECT_EQ(m_tweens.started[0].to, 255);
    EXPECT_EQ(m_tweens.started[0].ease, 4);
    const auto& first = *m_renderer->GetLines()[0]->GetBlocks()[0]->GetBaseChars()[0];
    EXPECT_EQ(first.GetAlpha(), 0);  // starts from value + diff at once
    EXPECT_EQ(m_renderer->GetTweenIds().size(), 6u);
    EXPECT_FALSE(m_renderer->IsTweenDone());

    // Continuing: only the new character, counted from the start again.
    m_renderer->Print("え");
    // The true argument makes this a continuation, so only う's successor is tweened and its delay
    // restarts at index 0.
    m_renderer->PlayTweens({fade}, true);
    ASSERT_EQ(m_tweens.started.size(), 7u);
    EXPECT_EQ(m_tweens.started[6].delay, 0);

    // Drives all seven recorded tweens to their end values through the setters and empties the
    // renderer's id set.
    m_renderer->FinishTweens();
    EXPECT_EQ(first.GetAlpha(), 255);
    EXPECT_TRUE(m_renderer->GetTweenIds().empty());
    EXPECT_EQ(m_tweens.finished.size(), 7u);
    EXPECT_TRUE(m_renderer->IsTweenDone());
}

TEST_F(TextTweenTest, EntireTweensMoveBlocksAndUnknownParametersMakeNone)
{
    m_renderer->AddText("あい", "かきく");
    m_renderer->Print("う");
    CTextTweenInfo slide;
    slide.param = CTextTweenInfo::PARAM_TOP;
    slide.entire = true;
    slide.diff = 8;
    slide.delay = 5;
    slide.out = true;
    CTextTweenInfo nothing;
    m_renderer->PlayTweens({slide, nothing}, false);
    // Entire tweens run per block, each delayed by its first character index × 5: blocks start at
    // 0 and 2, giving 0 and 10, while the default-built info starts nothing.
    EXPECT_EQ(Delays(), (std::vector<int> {0, 10}));
    EXPECT_EQ(m_tweens.started[1].to, m_tweens.started[1].from + 8);
    EXPECT_TRUE(m_renderer->GetTweenIds().contains(0));
    EXPECT_EQ(m_renderer->GetTweenIds().size(), 3u);
}

TEST_F(TextTweenTest, ClearPlaysLeavingTweensOnTheOldPage)
{
    m_renderer->Print("あい");
    CTextTweenInfo leave;
    leave.param = CTextTweenInfo::PARAM_ALPHA;
    leave.diff = -255;
    leave.out = true;
    m_renderer->Clear({leave});
    // One leaving tween per character of the cleared page.
    EXPECT_EQ(m_renderer->GetLeavingTweenIds().size(), 2u);
    EXPECT_FALSE(m_renderer->IsLeavingDone());
    m_renderer->Print("う");
    // A second clear with no tweens finishes the first page's leaving tweens, ids 1 and 2, and
    // drops that page's lines.
    m_renderer->Clear();
    EXPECT_TRUE(m_renderer->GetLeavingLines().empty());
    EXPECT_TRUE(m_renderer->IsLeavingDone());
    EXPECT_EQ(m_tweens.finished, (std::vector<int> {1, 2}));
}

}  // namespace
}  // namespace navarel
