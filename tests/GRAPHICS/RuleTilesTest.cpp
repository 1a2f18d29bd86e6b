/*
 * Checks the tiling that lets a rule transition draw only where the rule shows anything.
 * CRuleTiles measures an 8-bit rule surface into tiles, classifies each tile as hidden, partial or
 * opaque from an alpha table, merges shown tiles into rectangles, and tracks which tiles the
 * capture already holds. A fixture parameterised by kernel set then drives a whole graphic
 * context. It stages an old and a new scene, keeps the old screen and a full capture as
 * references, spoils the capture surface, and checks that each rendered rule frame matches the
 * whole capture blended over the old screen. The order is StageScene, then TakeParts, then SetRule
 * and the transition calls.
 */
#include "GRAPHICS/CRuleTiles.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/CProgressiveLayerSet.h"
#include "DISPLAY/IDisplayObject.h"
#include "FILE/CFile.h"
#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/RuleTransition.h"
#include "support/FakePointerInput.h"
#include "support/FakePresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace navarel {
namespace {

using Cover = CRuleTiles::Cover;
constexpr int TW = CRuleTiles::TileWidth;
constexpr int TH = CRuleTiles::TileHeight;

// A rule of 2.5 by 2.25 tiles whose tiles hold the value ranges given, row
// by row (the last column and row of tiles are cut short).
void MakeRuleOfTileRanges(CSurface& rule, const std::pair<int, int> (&ranges)[3][3])
{
    // Init reports success by returning false, as every Init check in these tests expects.
    EXPECT_FALSE(rule.Init(TW * 2 + TW / 2, TH * 2 + TH / 4, ISurface::PIXEL_BITS_8, 0));
    for (int y = 0; y < rule.GetHeight(); ++y) {
        for (int x = 0; x < rule.GetWidth(); ++x) {
            // Dividing by the tile size picks the tile, so every pixel of a tile reads the same
            // range. The rule is under three tiles each way, so both indexes stay within 0..2.
            const auto [low, high] = ranges[y / TH][x / TW];
            // The lowest value at the tile's first pixel, the highest at its
            // last, the others between.
            const bool first = x % TW == 0 && y % TH == 0;
            // The tile's end is clipped to the rule's edge, so the last pixel of a cut-short tile
            // is found too. For x in the third column, min(3 * TW, 2.5 * TW) - 1 gives 2.5 * TW -
            // 1.
            const bool last = x == std::min(x / TW * TW + TW, rule.GetWidth()) - 1 &&
                y == std::min(y / TH * TH + TH, rule.GetHeight()) - 1;
            // The middle pixels all take the midpoint, so a tile's smallest and largest values are
            // exactly its range's ends. When low equals high, every pixel holds that one value.
            rule.GetRow(y)[x] = static_cast<std::uint8_t>(first ? low : last ? high : (low + high) / 2);
        }
    }
}

// With a hard edge at 100, a tile is opaque when all its values are at most 100 and hidden when
// all are above. {90, 101} holds both, so it is partial. With vagueness 40, a tile such as {100,
// 100} falls inside the ramp and becomes partial.
TEST(RuleTiles, ATileIsHiddenOpaqueOrPartlyCoveredByTheAlphasOfItsValueRange)
{
    const std::pair<int, int> ranges[3][3] = {
        {{0, 10}, {0, 255}, {100, 100}},
        {{90, 101}, {200, 255}, {101, 101}},
        {{0, 0}, {150, 160}, {255, 255}},
    };
    CSurface rule;
    MakeRuleOfTileRanges(rule, ranges);
    CRuleTiles tiles;
    tiles.Measure(rule);
    // 2.5 and 2.25 tiles round up to three columns and three rows, so the cut-short tiles are
    // counted.
    ASSERT_EQ(tiles.GetColumns(), 3);
    ASSERT_EQ(tiles.GetRows(), 3);
    struct CCase {
        int progress;
        int vagueness;
        Cover expected[3][3];
    };
    constexpr Cover H = Cover::Hidden;
    constexpr Cover P = Cover::Partial;
    constexpr Cover O = Cover::Opaque;
    // Progress -20 and 275 with vagueness 20 are the ends that MakeRuleAlphaTable maps to all 0
    // and all 255.
    const CCase cases[] = {
        // Hard edge: values up to 100 show the capture opaque, the rest not.
        {100, 0, {{O, P, O}, {P, H, H}, {O, H, H}}},
        // Ramp from 60 (alpha 255) to 140 (alpha 0): only 0..60 are opaque.
        {100, 40, {{O, P, P}, {P, H, P}, {O, H, H}}},
        // Before the start nothing shows; after the end all is opaque.
        {-20, 20, {{H, H, H}, {H, H, H}, {H, H, H}}},
        {275, 20, {{O, O, O}, {O, O, O}, {O, O, O}}},
    };
    for (const CCase& c : cases) {
        tiles.Classify(MakeRuleAlphaTable(c.progress, c.vagueness));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(tiles.GetCover(column, row), c.expected[row][column])
                    << c.progress << "/" << c.vagueness << " tile " << column << "," << row;
        }
    }
}

// Here the alpha does not fall as the value rises, so a tile cannot be judged by its two ends
// alone. {0, 50} has alpha 255 at both ends, but its middle pixels hold 25, which has alpha 128,
// so the tile is partial.
TEST(RuleTiles, AlphasThatDoNotRunWithTheRuleValueAreJudgedByWhatTheyHold)
{
    const std::pair<int, int> ranges[3][3] = {
        {{0, 10}, {20, 30}, {40, 50}},
        {{0, 50}, {11, 19}, {5, 25}},
        {{60, 255}, {0, 255}, {31, 39}},
    };
    CSurface rule;
    MakeRuleOfTileRanges(rule, ranges);
    CRuleTiles tiles;
    tiles.Measure(rule);
    // Alpha 255 for 0..10 and 40..50, 128 for 20..30, 0 elsewhere.
    CRuleAlphaTable table {};
    // Values above 50 keep the 0 from value-initialising the table.
    for (int value = 0; value <= 50; ++value)
        table[static_cast<std::size_t>(value)] = value <= 10 || value >= 40 ? 255
            : value >= 20 && value <= 30                                    ? 128
                                                                            : 0;
    tiles.Classify(table);
    const Cover expected[3][3] = {
        {Cover::Opaque, Cover::Partial, Cover::Opaque},
        {Cover::Partial, Cover::Hidden, Cover::Partial},
        {Cover::Hidden, Cover::Partial, Cover::Hidden},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(tiles.GetCover(column, row), expected[row][column]) << column << "," << row;
    }
}

// Builds the expected rectangles from left, top, right and bottom. The expectations below end a
// run at 2 * TW - 1, the last pixel of the second tile column.
std::vector<CRect> Rects(std::initializer_list<std::array<int, 4>> corners)
{
    std::vector<CRect> rects;
    for (const auto& [left, top, right, bottom] : corners)
        rects.emplace_back(left, top, right, bottom, RectForm::LeftTopRightBottom);
    return rects;
}

TEST(RuleTiles, ShownTilesMergeIntoRunsAndTheCaptureAddsOnlyTheTilesItLacks)
{
    // Value ranges that rise to the right and downwards.
    const std::pair<int, int> ranges[3][3] = {
        {{0, 0}, {50, 50}, {100, 100}},
        {{0, 0}, {50, 50}, {150, 150}},
        {{200, 200}, {200, 200}, {250, 250}},
    };
    CSurface rule;
    MakeRuleOfTileRanges(rule, ranges);
    CRuleTiles tiles;
    tiles.Measure(rule);
    // These are the last pixel column and row, and they lie in the cut-short tiles.
    const int right = rule.GetWidth() - 1;
    const int bottom = rule.GetHeight() - 1;

    // With a hard edge at 60, the values 0 and 50 are shown and 100 and above are not. That shows
    // the first two columns of the two upper rows.
    tiles.Classify(MakeRuleAlphaTable(60, 0));
    // The two upper rows of tiles have the same run: one rectangle.
    const std::vector<CRect> twoColumns = Rects({{0, 0, 2 * TW - 1, 2 * TH - 1}});
    EXPECT_EQ(tiles.GetOpaque(), twoColumns);
    EXPECT_TRUE(tiles.GetPartial().empty());
    // Nothing has been taken into the capture yet.
    EXPECT_FALSE(tiles.HoldsAny());
    // Taking the shown tiles marks them as held, so a later call returns only tiles that become
    // shown afterwards.
    EXPECT_EQ(tiles.TakeUncaptured(CRuleTiles::Need::Shown), twoColumns);
    EXPECT_TRUE(tiles.HoldsAny());

    // Progress 120 adds the top-right tile, whose value is 100, but not the one below it, whose
    // value is 150. Row 0 then runs the full width, and that one tile is the only uncaptured one.
    tiles.Classify(MakeRuleAlphaTable(120, 0));
    EXPECT_EQ(tiles.GetOpaque(), Rects({{0, 0, right, TH - 1}, {0, TH, 2 * TW - 1, 2 * TH - 1}}));
    EXPECT_EQ(tiles.TakeUncaptured(CRuleTiles::Need::Shown), Rects({{2 * TW, 0, right, TH - 1}}));
    EXPECT_TRUE(tiles.TakeUncaptured(CRuleTiles::Need::Shown).empty());

    // Going back shows fewer tiles; the capture still holds them all.
    tiles.Classify(MakeRuleAlphaTable(10, 0));
    EXPECT_EQ(tiles.GetOpaque(), Rects({{0, 0, TW - 1, 2 * TH - 1}}));
    EXPECT_TRUE(tiles.TakeUncaptured(CRuleTiles::Need::Shown).empty());

    // Everything still missing is the tile holding 150 and the whole bottom row, which holds
    // values of 200 and up.
    EXPECT_EQ(tiles.TakeUncaptured(CRuleTiles::Need::Everything),
        Rects({{2 * TW, TH, right, 2 * TH - 1}, {0, 2 * TH, right, bottom}}));
    tiles.ForgetCaptured();
    // After the capture is forgotten, the whole rule is uncaptured and merges into one rectangle.
    EXPECT_EQ(tiles.TakeUncaptured(CRuleTiles::Need::Everything), Rects({{0, 0, right, bottom}}));
}

// A game screen that is not a whole number of tiles, with a scene whose
// layers are turned, scaled, mirrored, masked, partly transparent and drawn
// in every layer mode, so that a clipped blit of each kind meets the tile
// edges.
constexpr int GameWidth = TW * 5 + 11;
constexpr int GameHeight = TH * 3 + 7;

// Every pixel byte of each row, width times bytes per pixel, comes from a seeded mt19937, so a
// seed always gives the same picture. The cast keeps only the low byte of each draw.
std::shared_ptr<CSurface> NoiseSurface(int width, int height, ISurface::PIXEL_BITS bits, std::uint32_t seed)
{
    auto surface = std::make_shared<CSurface>();
    EXPECT_FALSE(surface->Init(width, height, bits, 0));
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int i = 0; i < width * surface->GetBytesPerPixel(); ++i)
            row[i] = static_cast<std::uint8_t>(random());
    }
    return surface;
}

// Each test runs once for each kernel set, selected globally in SetUp. TearDown puts back the set
// that was active before, so later tests see it unchanged.
class RuleTransitionFrames : public ::testing::TestWithParam<KernelSet> {
protected:
    void SetUp() override
    {
        m_previous = GetKernelSet();
        SelectKernelSet(GetParam());
        // The context draws a game screen of GameWidth by GameHeight into the fake presenter, with
        // fake pointer input.
        m_context = CGraphicContext::Create(Game(), m_window, std::make_shared<CFileFactory>(), &m_input);
        ASSERT_NE(m_context, nullptr);
    }
    void TearDown() override { SelectKernelSet(m_previous); }

    static CGraphicContext::CSettings Game()
    {
        CGraphicContext::CSettings settings;
        settings.width = GameWidth;
        settings.height = GameHeight;
        return settings;
    }
    CSurface& Screen()
    {
        // The comparisons read the software renderer's back buffer. dynamic_cast on a reference
        // throws std::bad_cast if the active renderer is of another type.
        return dynamic_cast<CSoftwareRenderer&>(*m_context->GetRenderer().GetActiveRenderer()).GetBackBuffer();
    }
    // Creates a layer from the context's factory, lets the caller set it up, and wraps it in a
    // CProgressiveLayerSet to be set as a child of the root.
    std::shared_ptr<CProgressiveLayerSet> Layer(
        std::shared_ptr<ISurface> surface, const std::function<void(ILayer&)>& set = [](ILayer&) {})
    {
        std::shared_ptr<ILayer> layer = m_context->GetLayerFactory().Create();
        layer->SetSurface(std::move(surface));
        set(*layer);
        return std::make_shared<CProgressiveLayerSet>(layer);
    }
    // The old picture on the screen, the new one staged.
    void StageScene()
    {
        // The first scene is drawn and ended with EndTransition, so the screen holds the old
        // picture before the new children are set.
        CNavarelLayer& root = *m_context->GetRoot();
        root.SetChild("bg", Layer(NoiseSurface(GameWidth, GameHeight, ISurface::PIXEL_BITS_24, 1)));
        root.SetChild("old", Layer(NoiseSurface(50, 40, ISurface::PIXEL_BITS_32, 2), [](ILayer& layer) {
            layer.SetLeft(70);
            layer.SetTop(20);
            layer.SetRotate(20);
        }));
        m_context->EndTransition();
        m_context->Render();

        // The new picture leaves part of the screen to the capture's black.
        root.SetChild("bg",
            Layer(NoiseSurface(GameWidth - 20, GameHeight - 9, ISurface::PIXEL_BITS_24, 3),
                [](ILayer& layer) { layer.SetLeft(13); }));
        root.SetChild("old", nullptr);
        root.SetChild("turned", Layer(NoiseSurface(60, 45, ISurface::PIXEL_BITS_32, 4), [](ILayer& layer) {
            layer.SetLeft(25);
            layer.SetTop(15);
            layer.SetRotate(33);
            layer.SetXScale(CDisplayObject::kFullScale * 3 / 2);
            layer.SetYScale(CDisplayObject::kFullScale * 4 / 5);
        }));
        root.SetChild("masked", Layer(NoiseSurface(70, 30, ISurface::PIXEL_BITS_24, 5), [](ILayer& layer) {
            layer.SetMask(NoiseSurface(70, 30, ISurface::PIXEL_BITS_8, 6));
            // The left and top are placed so that the masked layer straddles the border between
            // tile columns 2 and 3 and between rows 0 and 1.
            layer.SetLeft(TW * 3 - 9);
            layer.SetTop(TH - 5);
            layer.SetReverseX(true);
        }));
        const int modes[] = {LAYER_MODE_ADD, LAYER_MODE_MULTIPLY, LAYER_MODE_SCREEN, LAYER_MODE_NORMAL};
        // The lambda captures i by reference, but Layer calls it before returning, so it is read
        // while i is current.
        for (int i = 0; i < 4; ++i) {
            root.SetChild("mode" + std::to_string(i),
                Layer(NoiseSurface(45, 33, ISurface::PIXEL_BITS_32, 10 + static_cast<std::uint32_t>(i)),
                    [&](ILayer& layer) {
                        // The first layer starts 7 pixels left of the screen. The last one, at top
                        // GameHeight - 31 with height 33, runs 2 rows past the bottom, so both
                        // edges clip.
                        layer.SetLeft(i * 41 - 7);
                        layer.SetTop(GameHeight - 40 + i * 3);
                        layer.SetLayerMode(modes[i]);
                        layer.SetAlpha(i % 2 == 0 ? 255 : 140);
                    }));
        }
    }
    // The screen before the transition, and the whole back state captured
    // as a cross-fade captures it.
    void TakeParts()
    {
        CopyInto(Screen(), m_oldScreen);
        // A plain state with capture alpha 0 makes Render fill the capture with the whole new back
        // state, without the capture showing on the screen.
        m_context->SetTransitionState(CGraphicContext::TransitionState::Plain);
        m_context->GetCaptureLayer()->SetAlpha(0);
        m_context->Render();
        CopyInto(*m_context->GetCaptureLayer()->GetSurface(), m_wholeCapture);
    }
    // Whatever the capture surface held before the transition is not to be
    // trusted: noise in every pixel that is not drawn again would show.
    void SpoilCapture()
    {
        // Noise up to the full pitch of every row. Any pixel the renderer fails to redraw keeps
        // noise and breaks the comparison with the whole blend.
        ISurface& capture = *m_context->GetCaptureLayer()->GetSurface();
        std::mt19937 random(5);
        capture.Lock();
        for (int y = 0; y < capture.GetHeight(); ++y) {
            for (int i = 0; i < capture.GetPitch(); ++i)
                capture.GetRow(y)[i] = static_cast<std::uint8_t>(random());
        }
        capture.Unlock();
    }
    static void CopyInto(ISurface& from, CSurface& to)
    {
        // The destination is re-initialised to the source's size and pixel bits. An ASSERT here
        // returns only from this helper.
        ASSERT_FALSE(to.Init(from.GetWidth(), from.GetHeight(), from.GetPixelBits(), 0));
        from.Lock();
        for (int y = 0; y < from.GetHeight(); ++y)
            std::memcpy(to.GetRow(y), from.GetRow(y), static_cast<std::size_t>(from.GetPitch()));
        from.Unlock();
    }
    // The frame of the rule transition drawn without any tiles: the whole
    // capture blended over the old screen.
    void ExpectWholeBlend(int progress, int vagueness, const std::string& what)
    {
        CSurface expected;
        CopyInto(m_oldScreen, expected);
        // One rectangle covering the screen, blended with AnyAlpha, is the reference every tiled
        // frame must match.
        const CRect whole(0, 0, GameWidth, GameHeight, RectForm::LeftTopWidthHeight);
        std::vector<std::uint8_t> row;
        BlendRuleTransition(MakeRuleAlphaTable(progress, vagueness), *m_context->GetRuleSource(), m_wholeCapture,
            expected, std::span<const CRect>(&whole, 1), RuleRegions::AnyAlpha, row);
        CSurface& screen = Screen();
        for (int y = 0; y < GameHeight; ++y) {
            // The screen has 4 bytes per pixel, so GameWidth * 4 bytes cover a row's pixels.
            ASSERT_EQ(std::memcmp(screen.GetRow(y), expected.GetRow(y), static_cast<std::size_t>(GameWidth) * 4), 0)
                << what << " progress " << progress << " vagueness " << vagueness << " row " << y;
        }
    }

    test::FakePresenter m_window {GameWidth, GameHeight};
    test::FakePointerInput m_input;
    std::unique_ptr<CGraphicContext> m_context;
    // m_oldScreen and m_wholeCapture are filled by TakeParts and read by ExpectWholeBlend.
    CSurface m_oldScreen;
    CSurface m_wholeCapture;

private:
    // Overwritten in SetUp; the initial value matters only if SetUp does not run.
    KernelSet m_previous = KernelSet::Simd;
};

struct CRuleCase {
    const char* name;
    // Gives the rule value at each pixel of a width by height picture. The 7 by 3 picture is
    // smaller than the screen, and its value wraps modulo 256 through the cast.
    std::function<std::uint8_t(int x, int y)> value;
    int width;
    int height;
};

TEST_P(RuleTransitionFrames, DrawingOnlyWhereTheRuleShowsGivesThePixelsOfTheWholeBlend)
{
    StageScene();
    TakeParts();
    std::mt19937 random(99);
    std::vector<std::uint8_t> noise(GameWidth * GameHeight);
    for (auto& value : noise)
        value = static_cast<std::uint8_t>(random());
    const CRuleCase rules[] = {
        {"diagonal bands",
            [](int x, int y) { return static_cast<std::uint8_t>((x + y) * 255 / (GameWidth + GameHeight)); }, GameWidth,
            GameHeight},
        {"noise", [&noise](int x, int y) { return noise[static_cast<std::size_t>(y * GameWidth + x)]; }, GameWidth,
            GameHeight},
        {"small tiled picture", [](int x, int y) { return static_cast<std::uint8_t>(x * 40 + y * 90); }, 7, 3},
    };
    // Forward, backward and to both ends, with hard and soft edges.
    const std::pair<int, int> progresses[] = {{128, 32}, {60, 0}, {200, 8}, {-16, 16}, {100, 255}, {128, 0}, {300, 30}};
    for (const CRuleCase& rule : rules) {
        CSurface picture;
        ASSERT_FALSE(picture.Init(rule.width, rule.height, ISurface::PIXEL_BITS_8, 0));
        for (int y = 0; y < rule.height; ++y) {
            for (int x = 0; x < rule.width; ++x)
                picture.GetRow(y)[x] = rule.value(x, y);
        }
        ASSERT_FALSE(m_context->SetRule(picture));
        // When the capture is kept, it is spoiled only before the first frame. Later frames must
        // draw from tiles already captured and add only the newly shown ones, even when progress
        // goes back.
        for (const bool captureEachFrame : {true, false}) {
            m_context->SetTransitionState(CGraphicContext::TransitionState::Rule);
            m_context->GetCaptureLayer()->SetAlpha(255);
            bool first = true;
            for (const auto& [progress, vagueness] : progresses) {
                // Either the back state changed (captured again) or the
                // capture of the frames before is kept and only extended.
                if (captureEachFrame)
                    m_context->SetTransitionState(CGraphicContext::TransitionState::Rule);
                if (captureEachFrame || first)
                    SpoilCapture();
                first = false;
                m_context->SetTransitionProgress(progress, vagueness);
                m_context->Render();
                ExpectWholeBlend(progress, vagueness,
                    std::string(rule.name) + (captureEachFrame ? ", captured each frame" : ", capture kept"));
            }
        }
    }
}

TEST_P(RuleTransitionFrames, TheCaptureIsCompletedWhenItIsDrawnAsAMaskedLayer)
{
    StageScene();
    TakeParts();
    CSurface picture;
    ASSERT_FALSE(picture.Init(GameWidth, 1, ISurface::PIXEL_BITS_8, 0));
    for (int x = 0; x < GameWidth; ++x)
        picture.GetRow(0)[x] = static_cast<std::uint8_t>(x * 255 / GameWidth);
    ASSERT_FALSE(m_context->SetRule(picture));
    m_context->SetTransitionState(CGraphicContext::TransitionState::Rule);
    SpoilCapture();
    m_context->GetCaptureLayer()->SetAlpha(255);
    m_context->SetTransitionProgress(40, 0);
    m_context->Render();
    ExpectWholeBlend(40, 0, "left columns");
    // A faded capture is drawn through the layer with the rule as its mask,
    // which reads all of it.
    m_context->GetCaptureLayer()->SetAlpha(200);
    m_context->Render();
    ISurface& capture = *m_context->GetCaptureLayer()->GetSurface();
    // After the faded render, the whole capture surface must equal the reference. Tiles left
    // uncaptured would still hold the spoiling noise.
    for (int y = 0; y < GameHeight; ++y) {
        ASSERT_EQ(std::memcmp(capture.GetRow(y), m_wholeCapture.GetRow(y), static_cast<std::size_t>(GameWidth) * 4), 0)
            << "row " << y;
    }
    m_context->GetCaptureLayer()->SetAlpha(255);
    m_context->SetTransitionProgress(128, 32);
    m_context->Render();
    // Returning to full alpha must again give exactly the direct tiled blend.
    ExpectWholeBlend(128, 32, "back to the direct blend");
}

// A front that changes while a transition runs: the next frame shows the
// front as it is now, whether the change was counted (new pixels) or comes
// with the time alone (an animation's next frame). The frame is compared
// with the one drawn after a refit, which draws everything anew.
TEST_P(RuleTransitionFrames, AFrontThatChangesDuringATransitionShowsAsItIsNow)
{
    auto source = std::make_unique<CVirtualTimeSource>();
    CVirtualTimeSource& clock = *source;
    // The timer owns the virtual time source. The clock reference is kept so the test can move
    // time by hand.
    const CTimer timer(std::move(source));
    const auto layerOf = [this](std::shared_ptr<ISurface> surface) {
        std::shared_ptr<ILayer> layer = m_context->GetLayerFactory().Create();
        layer->SetSurface(std::move(surface));
        return layer;
    };
    struct CChangeCase {
        const char* name;
        std::function<std::shared_ptr<IDisplayObject>()> makeFront;
        std::function<void()> change;
    };
    // Set by the first case's makeFront, so that its change can repaint the same layer.
    std::shared_ptr<ILayer> repainted;
    const CChangeCase changes[] = {
        {"new pixels",
            [&] {
                repainted = layerOf(NoiseSurface(GameWidth, GameHeight, ISurface::PIXEL_BITS_24, 20));
                return repainted;
            },
            [&] {
                ISurface& surface = *repainted->GetSurface();
                surface.Lock();
                surface.Fill(0xFF336699u);
                surface.Unlock();
                // The surface is filled and then marked as changed, which is the counted kind of
                // change.
                repainted->MarkContentChanged();
            }},
        {"an animation's next frame",
            [&] {
                auto animation = std::make_shared<CAnimationLayer>(timer);
                animation->Start(layerOf(NoiseSurface(GameWidth, GameHeight, ISurface::PIXEL_BITS_24, 21)));
                animation->AddFrame(layerOf(NoiseSurface(GameWidth, GameHeight, ISurface::PIXEL_BITS_24, 22)), 100);
                // A null last frame with a long duration keeps the animation from moving again
                // during the frames that follow.
                animation->AddFrame(nullptr, 1000);
                return animation;
            },
            [&] { clock.Advance(150 << 10); }},
    };
    CSurface diagonal;
    ASSERT_FALSE(diagonal.Init(GameWidth, GameHeight, ISurface::PIXEL_BITS_8, 0));
    for (int y = 0; y < GameHeight; ++y) {
        for (int x = 0; x < GameWidth; ++x)
            diagonal.GetRow(y)[x] = static_cast<std::uint8_t>((x + y) * 255 / (GameWidth + GameHeight));
    }
    ASSERT_FALSE(m_context->SetRule(diagonal));
    // Each kind of change runs under both a rule transition and a cross-fade with capture alpha
    // 120.
    for (const auto kind : {CGraphicContext::TransitionState::Rule, CGraphicContext::TransitionState::Plain}) {
        for (const CChangeCase& change : changes) {
            const std::string what =
                std::string(kind == CGraphicContext::TransitionState::Rule ? "rule, " : "cross-fade, ") + change.name;
            CNavarelLayer& root = *m_context->GetRoot();
            // The front belongs to the picture drawn before the transition and is removed from the
            // root before the transition starts.
            root.SetChild("front", std::make_shared<CProgressiveDisplayObjectSet>(change.makeFront()));
            root.SetChild("new", nullptr);
            m_context->EndTransition();
            m_context->Render();
            root.SetChild("front", nullptr);
            root.SetChild("new", Layer(NoiseSurface(GameWidth - 30, GameHeight, ISurface::PIXEL_BITS_24, 23)));
            m_context->SetTransitionState(kind);
            m_context->GetCaptureLayer()->SetAlpha(kind == CGraphicContext::TransitionState::Rule ? 255 : 120);
            // Frames of a scene that stands still, enough for any picture of
            // the front to be kept and used.
            for (int frame = 0; frame < 4; ++frame) {
                // Progress changes by one each frame at vagueness 16.
                m_context->SetTransitionProgress(100 + frame, 16);
                m_context->Render();
            }
            change.change();
            m_context->Render();
            CSurface shown;
            CopyInto(Screen(), shown);
            // The frame drawn after Refit, which redraws everything, is the reference for the
            // frame shown after the change.
            m_context->Refit();
            m_context->Render();
            CSurface& redrawn = Screen();
            for (int y = 0; y < GameHeight; ++y) {
                ASSERT_EQ(std::memcmp(shown.GetRow(y), redrawn.GetRow(y), static_cast<std::size_t>(GameWidth) * 4), 0)
                    << what << ", row " << y;
            }
        }
    }
}

// The param name callback names each instance Reference or Simd in the test names.
INSTANTIATE_TEST_SUITE_P(BothKernelSets, RuleTransitionFrames, ::testing::Values(KernelSet::Reference, KernelSet::Simd),
    [](const ::testing::TestParamInfo<KernelSet>& info) {
        return info.param == KernelSet::Reference ? std::string("Reference") : std::string("Simd");
    });

}  // namespace
}  // namespace navarel
