/*
 * Checks CLinkableTextRenderer links: each linked character gets a highlight layer, and a click
 * runs one link's action and turns every link off until EnableLinks. Hovering starts ping-pong
 * tweens that run out on leaving, and Clear drops the links. CPulseRecorder installs itself as the
 * text tween starter and tween control for the fixture's lifetime and only records calls, so the
 * tests read the tween traffic instead of animating anything.
 */
#include "TextTestSupport.h"

#include "DISPLAY/ILayer.h"
#include "DISPLAY/ITweenControl.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CLinkableTextRenderer.h"
#include "TEXT/ITextTweenStarter.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

class CPulseRecorder : public ITextTweenStarter, public ITweenControl {
public:
    CPulseRecorder()
    {
        SetTextTweenStarter(this);
        SetTweenControl(this);
    }
    ~CPulseRecorder() override
    {
        SetTextTweenStarter(nullptr);
        SetTweenControl(nullptr);
    }
    // Records from, to, duration and the ping-pong flag, hands out ids 1, 2 and so on, and marks
    // each as running; the callback is dropped, so no value is ever applied.
    int StartIntegerTween(std::function<void(int)>, int from, int to, int msec, int, int, int pingpong) override
    {
        starts.push_back({from, to, msec, pingpong});
        running.insert(++lastId);
        return lastId;
    }
    // Only records the id; the tween stays in running.
    void RunOutPingPong(int id) override { runOut.push_back(id); }
    bool IsTweenRunning(int id) const override { return running.contains(id); }
    void StopTween(int id) override { running.erase(id); }
    void FinishTween(int id) override { running.erase(id); }

    std::vector<std::array<int, 4>> starts;
    std::set<int> running;
    std::vector<int> runOut;
    int lastId = 0;
};

class LinkTest : public ::testing::Test {
protected:
    LinkTest()
    {
        auto fonts = std::make_shared<CFontRenderer>(
            std::vector<std::shared_ptr<CFont>> {std::make_shared<test::CFixedFont>("Linked")}, &m_surfaces);
        m_renderer = std::make_shared<CLinkableTextRenderer>(fonts, &m_layers, &m_surfaces);
        m_renderer->SetCharset(2);
        CTextProperty property;
        property.face = property.rubyface = "Linked";
        property.size = 20;
        property.rubysize = 10;
        property.spacemiddle = 3;
        property.spacebottom = 4;
        m_renderer->SetProperty(property);
    }
    using CLinkChar = CLinkableTextRenderer::CLinkableOneChar;
    const CLinkChar& Char(std::size_t block)
    {
        return static_cast<const CLinkChar&>(*m_renderer->GetLines()[0]->GetBlocks()[block]->GetBaseChars()[0]);
    }
    // The tests check the effects of clicks and hovers after this update.
    void Walk() { m_renderer->Update(CMatrix2D(), 1.0f); }

    // Declared first, so it is built before the renderer and destroyed after it, staying installed
    // as long as the renderer lives.
    CPulseRecorder m_tweens;
    CSurfaceFactory m_surfaces;
    CLayerFactory m_layers {nullptr, nullptr};
    std::shared_ptr<CLinkableTextRenderer> m_renderer;
};

TEST_F(LinkTest, LinkedCharactersGetAHighlightCoveringTheirRow)
{
    m_renderer->Print("a");
    m_renderer->BeginLink([] {});
    m_renderer->Print("あ");
    m_renderer->EndLink();
    EXPECT_EQ(Char(0).GetHighlight(), nullptr);
    const auto& highlight = Char(1).GetHighlight();
    ASSERT_NE(highlight, nullptr);
    // The width comes from size 20; the height adds spacemiddle 3 and spacebottom 4 for 27, and
    // the top sits 3 above the character's row.
    EXPECT_EQ(highlight->GetWidth(), 20);
    EXPECT_EQ(highlight->GetHeight(), 20 + 3 + 4);
    EXPECT_EQ(highlight->GetTop(), -3);
    EXPECT_EQ(highlight->GetAlpha(), 0);
    EXPECT_EQ(highlight->GetLayerMode(), LAYER_MODE_ADD);
    ASSERT_EQ(m_renderer->GetLinks().size(), 1u);
    EXPECT_EQ(m_renderer->GetLinks()[0]->GetChars().size(), 1u);
}

TEST_F(LinkTest, FirstClickRunsItsActionAndDisablesEveryLink)
{
    int first = 0;
    int second = 0;
    m_renderer->BeginLink([&] { ++first; });
    m_renderer->Print("あい");
    m_renderer->BeginLink([&] { ++second; });  // ends the first link
    m_renderer->Print("う");
    m_renderer->EndLink();
    ASSERT_EQ(m_renderer->GetLinks().size(), 2u);
    EXPECT_EQ(m_renderer->GetLinks()[0]->GetChars().size(), 2u);

    // Clicks the second character of the first link; afterwards even the second link's character,
    // in block 2, has lost its click handler.
    Char(1).GetHighlight()->GetOnClick()();
    Walk();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    for (const std::size_t block : {0u, 1u, 2u})
        EXPECT_FALSE(static_cast<bool>(Char(block).GetHighlight()->GetOnClick())) << block;
    Walk();
    EXPECT_EQ(first, 1);

    m_renderer->EnableLinks();
    ASSERT_TRUE(static_cast<bool>(Char(2).GetHighlight()->GetOnClick()));
    Char(2).GetHighlight()->GetOnClick()();
    Walk();
    EXPECT_EQ(second, 1);
}

TEST_F(LinkTest, HoverPulsesTheHighlightAndLeavingLetsItRunOut)
{
    m_renderer->BeginLink([] {});
    m_renderer->Print("あい");
    Walk();  // the layout ends the open link
    EXPECT_FALSE(m_renderer->IsInLink());
    Char(0).GetHighlight()->GetOnRollover()();
    Walk();
    ASSERT_EQ(m_tweens.starts.size(), 2u);
    // Two starts, one per character of the link, each from 0 to 128 over 500 ms with ping-pong -1;
    // leaving runs out ids 1 and 2 in that order.
    EXPECT_EQ(m_tweens.starts[0], (std::array<int, 4> {0, 128, 500, -1}));
    EXPECT_TRUE(m_renderer->GetLinks()[0]->IsHot());
    Char(0).GetHighlight()->GetOnRollout()();
    Walk();
    EXPECT_EQ(m_tweens.runOut, (std::vector<int> {1, 2}));
    EXPECT_FALSE(m_renderer->GetLinks()[0]->IsHot());
}

TEST_F(LinkTest, ClearForgetsTheLinks)
{
    m_renderer->BeginLink([] {});
    m_renderer->Print("あ");
    m_renderer->Clear();
    EXPECT_TRUE(m_renderer->GetLinks().empty());
    EXPECT_FALSE(m_renderer->IsInLink());
    // Clone(true) after Clear must still come back as a CLinkableTextRenderer, and with no
    // characters.
    auto clone = std::dynamic_pointer_cast<CLinkableTextRenderer>(m_renderer->Clone(true));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCharCount(), 0);
}

}  // namespace
}  // namespace navarel
