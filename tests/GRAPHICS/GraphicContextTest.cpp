/*
 * Tests the graphic context on the software renderer, drawing into FakePresenter windows: how the
 * game screen is fitted into a window with scale, offsets, bars and the pointer input's inverse
 * mapping, how back state shows only after a commit, when the screen is cleared, how transitions
 * capture and cross-fade, which passes run during them, and which frames are drawn and presented
 * at all. Make replaces m_window on each call, and every test lets its previous context go before
 * calling Make again. Pixel and BackBuffer read the software renderer's back buffer, so they work
 * only while that renderer is the active one.
 */
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "APPLICATION/CommandLine.h"
#include "DISPLAY/CAnimationLayer.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "ImageTestSupport.h"
#include "support/FakePointerInput.h"
#include "support/FakePresenter.h"
#include "support/TemporaryGameFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace navarel {
namespace {

// Only size and side-cut are set; every other setting keeps its default.
CGraphicContext::CSettings Game(int width, int height, bool sideCut = false)
{
    CGraphicContext::CSettings settings;
    settings.width = width;
    settings.height = height;
    settings.sideCut = sideCut;
    return settings;
}

// A plain CSurface filled with one colour, not made by a context's factory; Init returns false on
// success.
std::shared_ptr<CSurface> Solid(int width, int height, ISurface::PIXEL_BITS bits, std::uint32_t colour)
{
    auto surface = std::make_shared<CSurface>();
    EXPECT_FALSE(surface->Init(width, height, bits, 0));
    surface->Fill(colour);
    return surface;
}

class GraphicContext : public ::testing::Test {
protected:
    std::unique_ptr<CGraphicContext> Make(const CGraphicContext::CSettings& settings, int windowWidth, int windowHeight)
    {
        m_window = std::make_unique<test::FakePresenter>(windowWidth, windowHeight);
        auto context = CGraphicContext::Create(settings, *m_window, std::make_shared<CFileFactory>(), &m_input);
        EXPECT_NE(context, nullptr);
        return context;
    }
    static const CSurface& BackBuffer(CGraphicContext& context)
    {
        // The reference dynamic_cast throws std::bad_cast unless the active renderer is a
        // CSoftwareRenderer; that holds for FakePresenter windows when no accelerated back end is
        // passed to Create.
        return dynamic_cast<CSoftwareRenderer&>(*context.GetRenderer().GetActiveRenderer()).GetBackBuffer();
    }
    static std::uint32_t Pixel(CGraphicContext& context, int x, int y)
    {
        // Coordinates are window pixels of the back buffer, not game pixels.
        return const_cast<CSurface&>(BackBuffer(context)).GetPixel(CPoint(x, y));
    }
    // A layer node showing a solid image at (left, top).
    static std::shared_ptr<CProgressiveLayerSet> SolidLayer(
        CGraphicContext& context, int left, int top, int width, int height, std::uint32_t colour)
    {
        std::shared_ptr<ILayer> layer = context.GetLayerFactory().Create();
        layer->SetSurface(Solid(width, height, ISurface::PIXEL_BITS_24, colour));
        layer->SetLeft(left);
        layer->SetTop(top);
        return std::make_shared<CProgressiveLayerSet>(layer);
    }

    std::unique_ptr<test::FakePresenter> m_window;
    test::FakePointerInput m_input;
};

TEST_F(GraphicContext, FitScreenScalesAndPlacesTheBars)
{
    struct CCase {
        const char* name;
        int windowWidth;
        int windowHeight;
        bool sideCut;
        float scale;
        float offsetX;
        float offsetY;
        bool bars;
        int barWidth;
        int barHeight;
        int secondBarLeft;
        int secondBarTop;
        float inputScale;
    };
    // Game 800 x 600. Worked cases: in 1000 x 600 the scale is min(1.25, 1) = 1, so offsetX =
    // (1000 - 800) / 2 = 100, with bars 100 wide and the second at 900. With side-cut the larger
    // ratio 1.25 is used: the height becomes 750 and offsetY = (600 - 750) / 2 = -75, with input
    // scale 1 / 1.25 = 0.8. In 800 x 800 with side-cut the scale is 4/3 and offsetX = (800 -
    // 1066.67) / 2.
    const CCase cases[] = {
        {"same size", 800, 600, false, 1.0f, 0, 0, false, 0, 0, 0, 0, 1.0f},
        {"twice the size", 1600, 1200, false, 2.0f, 0, 0, false, 0, 0, 0, 0, 0.5f},
        {"wider: pillarbox", 1000, 600, false, 1.0f, 100, 0, true, 100, 600, 900, 0, 1.0f},
        {"wider with side-cut: top and bottom cut", 1000, 600, true, 1.25f, 0, -75, false, 0, 0, 0, 0, 0.8f},
        {"taller: letterbox", 800, 800, false, 1.0f, 0, 100, true, 800, 100, 0, 700, 1.0f},
        {"taller with side-cut: sides cut", 800, 800, true, 800.0f / 600.0f, -133.33333f, 0, false, 0, 0, 0, 0, 0.75f},
    };
    for (const CCase& c : cases) {
        auto context = Make(Game(800, 600, c.sideCut), c.windowWidth, c.windowHeight);
        EXPECT_FLOAT_EQ(context->GetScale(), c.scale) << c.name;
        EXPECT_NEAR(context->GetOffsetX(), c.offsetX, 1e-3) << c.name;
        EXPECT_NEAR(context->GetOffsetY(), c.offsetY, 1e-3) << c.name;
        // The context passes the pointer input the inverse of its scale and the same offset.
        EXPECT_FLOAT_EQ(m_input.scale, c.inputScale) << c.name;
        EXPECT_FLOAT_EQ(m_input.offsetX, context->GetOffsetX()) << c.name;
        ILayer* second = context->GetSideBar(1);
        EXPECT_EQ(context->GetSideBar(0)->GetVisible(), c.bars) << c.name;
        EXPECT_EQ(second->GetVisible(), c.bars) << c.name;
        if (c.bars) {
            EXPECT_EQ(second->GetWidth(), c.barWidth) << c.name;
            EXPECT_EQ(second->GetHeight(), c.barHeight) << c.name;
            EXPECT_EQ(second->GetLeft(), c.secondBarLeft) << c.name;
            EXPECT_EQ(second->GetTop(), c.secondBarTop) << c.name;
        }
        float x = 0;
        float y = 0;
        // The screen matrix maps the game's far corner to offset plus size times scale, which ties
        // the matrix to GetScale and the offsets.
        context->GetScreenMatrix().TransformPoint(800, 600, x, y);
        EXPECT_NEAR(x, c.offsetX + 800 * c.scale, 1e-2) << c.name;
        EXPECT_NEAR(y, c.offsetY + 600 * c.scale, 1e-2) << c.name;
    }
}

TEST_F(GraphicContext, SidePictureIsTiledIntoTheBars)
{
    test::TemporaryGameFolder folder;
    folder.WriteFile(
        "side.png", test::ReadBinaryFile(std::string(NAVAREL_TEST_DATA) + "/GRAPHICS/pngsuite/basn2c08.png"));
    auto settings = Game(64, 48);
    settings.sidePicture = "side.png";
    // Game 64 x 48 in a 160 x 48 window: scale 1, offsetX 48, so the bars span x 0 to 47 and 112
    // to 159.
    auto context = Make(settings, 160, 48);  // pillarbox bars of 48 x 48
    context->Render();
    CSurface picture;
    // LoadFile returns false on success; the picture is loaded again to compare against.
    ASSERT_FALSE(context->GetLoaders().LoadFile(&picture, "side.png"));
    // The modulo 32 is the tile period the checks expect; (31, 5) and (32, 40) lie on either side
    // of a tile edge, and (47, 47) is the bar's last pixel.
    for (const auto& [x, y] : {std::pair {0, 0}, std::pair {31, 5}, std::pair {32, 40}, std::pair {47, 47}}) {
        EXPECT_EQ(Pixel(*context, x, y), picture.GetPixel(CPoint(x % 32, y % 32))) << x << "," << y;
        EXPECT_EQ(Pixel(*context, 112 + x, y), picture.GetPixel(CPoint(x % 32, y % 32))) << x << "," << y;
    }
}

TEST_F(GraphicContext, RenderShowsTheFrontStateUntilACommit)
{
    auto context = Make(Game(32, 32), 64, 64);
    context->GetRoot()->SetChild("bg", SolidLayer(*context, 0, 0, 32, 32, 0xFF102030));
    context->Render();
    // The node was set but not committed, so the frame shows nothing of it.
    EXPECT_EQ(Pixel(*context, 10, 10), 0u);
    context->EndTransition();
    context->Render();
    // Game pixel (5, 5) covers window pixels (10, 10) and (11, 11).
    EXPECT_EQ(Pixel(*context, 10, 10), 0xFF102030u);
    EXPECT_EQ(Pixel(*context, 63, 63), 0xFF102030u);
}

TEST_F(GraphicContext, ScreenIsClearedForTwoFramesAndWhenTheTreeIsEmpty)
{
    auto context = Make(Game(8, 8), 8, 8);
    auto& buffer = const_cast<CSurface&>(BackBuffer(*context));
    context->GetRoot()->SetChild("dot", SolidLayer(*context, 0, 0, 1, 1, 0xFFFFFFFF));
    context->EndTransition();
    // The buffer is filled before each frame. Frames 0 and 1 clear (5, 5), which lies outside the
    // 1 x 1 dot. By frame 2 nothing has changed, the frame is not drawn, and the fill stays.
    for (int frame = 0; frame < 3; ++frame) {
        buffer.Fill(0x11111111);
        context->Render();
        EXPECT_EQ(Pixel(*context, 5, 5), frame < 2 ? 0u : 0x11111111u) << frame;
    }
    // With the tree empty after the commit, the frame is cleared again.
    context->DeleteLayers("dot", nullptr);
    context->EndTransition();
    buffer.Fill(0x11111111);
    context->Render();
    EXPECT_EQ(Pixel(*context, 5, 5), 0u);
}

TEST_F(GraphicContext, TransitionCapturesTheBackStateOverTheFront)
{
    auto context = Make(Game(16, 16), 16, 16);
    context->GetRoot()->SetChild("a", SolidLayer(*context, 0, 0, 16, 16, 0xFF0000FF));
    context->EndTransition();
    // Replaces "a" in the back state only; the front still holds the 16 x 16 layer.
    context->GetRoot()->SetChild("a", SolidLayer(*context, 0, 0, 8, 16, 0xFF00FF00));
    context->SetTransitionState(CGraphicContext::TransitionState::Plain);
    // At alpha 0 the capture of the back state is invisible, so the front shows.
    context->GetCaptureLayer()->SetAlpha(0);
    context->Render();
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF0000FFu);
    context->GetCaptureLayer()->SetAlpha(255);
    context->Render();
    // The capture starts as opaque black, so the uncovered half is black.
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(*context, 12, 4), 0xFF000000u);
    // EndTransition commits the back state and ends the transition, so the next frame draws the
    // new tree directly.
    context->EndTransition();
    EXPECT_EQ(context->GetTransitionState(), CGraphicContext::TransitionState::None);
    context->Render();
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF00FF00u);
}

TEST_F(GraphicContext, UpdatePassStopsDuringTransitions)
{
    class CCounter : public CDisplayObject {
    public:
        int updates = 0;
        int renders = 0;

    protected:
        void OnUpdate(const CMatrix2D&, float, int) override { ++updates; }
        void OnRender(const CMatrix2D&, float, int) override { ++renders; }
    };
    auto context = Make(Game(16, 16), 16, 16);
    auto overlay = std::make_shared<CCounter>();
    auto shown = std::make_shared<CCounter>();
    auto hidden = std::make_shared<CCounter>();
    // Overlay objects take no flag; interface objects pair an object with a flag, and with true it
    // joins neither pass, as the hidden counter checks.
    context->GetOverlayObjects()["o"] = overlay;
    context->GetInterfaceObjects()["shown"] = {shown, false};
    context->GetInterfaceObjects()["hidden"] = {hidden, true};
    context->Update();
    context->Render();
    context->SetTransitionState(CGraphicContext::TransitionState::Plain);
    context->Update();
    context->Render();
    // The second Update ran during the transition and was skipped, while both Renders drew; hence
    // 1 update and 2 renders.
    EXPECT_EQ(overlay->updates, 1);
    EXPECT_EQ(shown->updates, 1);
    EXPECT_EQ(overlay->renders, 2);
    EXPECT_EQ(shown->renders, 2);
    EXPECT_EQ(hidden->updates + hidden->renders, 0);
}

TEST_F(GraphicContext, DeleteLayersNamesEverythingBelowTheId)
{
    auto context = Make(Game(16, 16), 16, 16);
    auto& root = *context->GetRoot();
    // Dotted ids make intermediate nodes, here "g" and "g.sub".
    root.SetChild("g.a", SolidLayer(*context, 0, 0, 1, 1, 0));
    root.SetChild("g.sub.b", SolidLayer(*context, 0, 0, 1, 1, 0));
    root.SetChild("other", SolidLayer(*context, 0, 0, 1, 1, 0));
    std::vector<std::string> names {"kept"};
    context->DeleteLayers("g", &names);
    // DeleteLayers appends to the list, keeping "kept", and names the id itself and then every
    // node below it, the intermediate "g.sub" included; "other" is left in the tree.
    EXPECT_EQ(names, (std::vector<std::string> {"kept", "g", "g.a", "g.sub", "g.sub.b"}));
    EXPECT_EQ(root.GetChild("g"), nullptr);
    EXPECT_NE(root.GetChild("other"), nullptr);
}

// An accelerated back end stand-in that draws into a memory surface.
class CFakeAccelerated : public IGraphicRenderer {
public:
    explicit CFakeAccelerated(bool works) : m_works(works) { }
    bool Init(platform::IPresenter& window) override
    {
        ++inits;
        // Init returns true for failure. A back end built not to work fails without touching its
        // screen; one that works returns the result of m_screen.Init, which is false on success.
        return !m_works || m_screen.Init(window.GetClientWidth(), window.GetClientHeight(), ISurface::PIXEL_BITS_32, 1);
    }
    void RenderStart() override { }
    void RenderEnd() override { }
    void Clear() override { m_screen.Clear(); }
    int GetWidth() const override { return m_screen.GetWidth(); }
    int GetHeight() const override { return m_screen.GetHeight(); }
    // Drawing goes into m_screen, so the const method hands it out through const_cast.
    ISurface* GetRenderTarget() const override { return const_cast<CSurface*>(&m_screen); }
    void SetRenderTarget(ISurface*) override { }
    void CaptureScreen(ISurface*) override { }
    int inits = 0;

private:
    bool m_works = false;
    CSurface m_screen;
};

TEST_F(GraphicContext, AcceleratedBackEndsComeFirstUnlessSoftwareIsForced)
{
    struct CCase {
        bool works;
        bool forced;
        bool softwareUsed;
        int inits;
    };
    // Working and not forced: the accelerated renderer is used after one Init. Failing: one Init
    // is tried, then software is used. Forced: Init is never called.
    for (const CCase& c : {CCase {true, false, false, 1}, CCase {false, false, true, 1}, CCase {true, true, true, 0}}) {
        auto accelerated = std::make_shared<CFakeAccelerated>(c.works);
        // The maker is given the pointer input and returns a back end whose layer factory shares
        // the renderer; the captured shared_ptr keeps it alive for the case's checks.
        const CGraphicContext::BackEndMaker maker = [accelerated](IPointerInput* input) {
            CGraphicContext::CBackEnd backEnd;
            backEnd.renderer = accelerated;
            backEnd.layerFactory = std::make_unique<CLayerFactory>(accelerated, input);
            backEnd.surfaceFactory = std::make_unique<CSurfaceFactory>();
            return backEnd;
        };
        auto settings = Game(8, 8);
        settings.forceSoftwareRender = c.forced;
        test::FakePresenter window(8, 8);
        auto context = CGraphicContext::Create(settings, window, std::make_shared<CFileFactory>(), &m_input, {maker});
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->IsForceSoftware(), c.softwareUsed);
        EXPECT_EQ(accelerated->inits, c.inits);
        EXPECT_EQ(context->GetRenderer().GetActiveRenderer() == accelerated, !c.softwareUsed);
    }
}

TEST_F(GraphicContext, DecodedImagesMayTakeAFewHundredScreensUnlessConfigured)
{
    // By default the limit is 256 screens of 4 bytes a pixel: 40 x 30 x 4 x 256 = 1228800 bytes.
    EXPECT_EQ(Make(Game(40, 30), 40, 30)->GetSurfaceManager().GetMemoryLimit(), 40 * 30 * 4 * 256);
    CGraphicContext::CSettings limited = Game(40, 30);
    limited.surfaceMemoryLimit = 12345;
    // A configured limit is used as given.
    EXPECT_EQ(Make(limited, 40, 30)->GetSurfaceManager().GetMemoryLimit(), 12345);
}

TEST_F(GraphicContext, CaptureScreenCopiesTheBackBufferAndPresentShowsIt)
{
    auto context = Make(Game(4, 4), 4, 4);
    context->GetRoot()->SetChild("a", SolidLayer(*context, 1, 1, 2, 2, 0xFFABCDEF));
    context->EndTransition();
    context->Render();
    // The frame was drawn, so the window was presented once, at the back buffer's width.
    EXPECT_EQ(m_window->presented, 1);
    EXPECT_EQ(m_window->lastWidth, 4);
    CSurface shot;
    context->GetRenderer().CaptureScreen(&shot);
    // The capture is 24-bit and holds the same pixels as the back buffer; (2, 2) lies inside the 2
    // x 2 layer at (1, 1).
    EXPECT_EQ(shot.GetPixelBits(), ISurface::PIXEL_BITS_24);
    EXPECT_EQ(test::HashPixels(shot), test::HashPixels(const_cast<CSurface&>(BackBuffer(*context))));
    EXPECT_EQ(shot.GetPixel(CPoint(2, 2)), 0xFFABCDEFu);
}

// Runs frames the way the main loop does and answers how many of them were
// presented.
int RunFrames(CGraphicContext& context, const test::FakePresenter& window, int frames)
{
    // Presents are counted from the window's counter, so frames that are neither drawn nor
    // presented add nothing.
    const int before = window.presented;
    for (int frame = 0; frame < frames; ++frame) {
        context.Update();
        context.Render();
    }
    return window.presented - before;
}

TEST_F(GraphicContext, IdleFramesNeitherDrawNorPresent)
{
    auto context = Make(Game(16, 16), 16, 16);
    context->GetRoot()->SetChild("a", SolidLayer(*context, 0, 0, 8, 8, 0xFF0000FF));
    context->EndTransition();
    // Of the first three frames, two clear and present; by the third the picture stands and
    // nothing is presented.
    EXPECT_EQ(RunFrames(*context, *m_window, 3), 2) << "the first frames clear, then the picture stands";
    const std::uint64_t drawn = context->GetRedrawCount();
    EXPECT_EQ(RunFrames(*context, *m_window, 60), 0);
    // The redraw count staying the same shows the idle frames were not drawn at all.
    EXPECT_EQ(context->GetRedrawCount(), drawn);
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF0000FFu) << "the back buffer keeps the last picture";
}

TEST_F(GraphicContext, EveryChangeOfThePictureDrawsTheNextFrame)
{
    struct CCase {
        const char* name;
        std::function<void(CGraphicContext&, ILayer&)> change;
        int presentsInTwoFrames;
    };
    // A change that alters the picture presents once in the next two frames. A running transition
    // presents in both. A setting given its current value presents nothing.
    const CCase cases[] = {
        {"moved", [](CGraphicContext&, ILayer& layer) { layer.SetLeft(4); }, 1},
        {"made translucent", [](CGraphicContext&, ILayer& layer) { layer.SetAlpha(100); }, 1},
        {"hidden", [](CGraphicContext&, ILayer& layer) { layer.SetVisible(false); }, 1},
        {"blended by adding", [](CGraphicContext&, ILayer& layer) { layer.SetLayerMode(LAYER_MODE_ADD); }, 1},
        {"scaled", [](CGraphicContext&, ILayer& layer) { layer.SetXScale(2 * CDisplayObject::kFullScale); }, 1},
        {"clipped",
            [](CGraphicContext&, ILayer& layer) { layer.SetClip(CRect(0, 0, 4, 4, RectForm::LeftTopWidthHeight)); }, 1},
        {"given another image",
            [](CGraphicContext&, ILayer& layer) { layer.SetSurface(Solid(8, 8, ISurface::PIXEL_BITS_24, 0xFF00FF00)); },
            1},
        {"another layer shown",
            [](CGraphicContext& context, ILayer&) {
                context.GetRoot()->SetChild("b", SolidLayer(context, 8, 8, 4, 4, 0xFFFFFFFF));
                context.EndTransition();
            },
            1},
        {"layer deleted",
            [](CGraphicContext& context, ILayer&) {
                context.DeleteLayers("a", nullptr);
                context.EndTransition();
            },
            1},
        {"back state edited and committed",
            [](CGraphicContext& context, ILayer&) {
                context.GetRoot()->GetChild("a")->PrepareBack()->SetTop(5);
                context.GetRoot()->Commit();
            },
            1},
        {"message layer added",
            [](CGraphicContext& context, ILayer&) {
                context.AddMessageLayer("message", std::make_shared<CDisplayObject>());
            },
            1},
        {"transition running",
            [](CGraphicContext& context, ILayer&) {
                context.SetTransitionState(CGraphicContext::TransitionState::Plain);
            },
            2},
        {"window resized", [](CGraphicContext& context, ILayer&) { context.Refit(); }, 1},
        {"window exposed", [](CGraphicContext& context, ILayer&) { context.RequestRedraw(); }, 1},
        {"moved to where it is", [](CGraphicContext&, ILayer& layer) { layer.SetLeft(0); }, 0},
        {"opacity set as it is", [](CGraphicContext&, ILayer& layer) { layer.SetAlpha(255); }, 0},
        {"shown as it is", [](CGraphicContext&, ILayer& layer) { layer.SetVisible(true); }, 0},
        {"nothing", [](CGraphicContext&, ILayer&) {}, 0},
    };
    for (const CCase& test : cases) {
        auto context = Make(Game(16, 16), 16, 16);
        std::shared_ptr<CProgressiveLayerSet> node = SolidLayer(*context, 0, 0, 8, 8, 0xFF0000FF);
        // The layer changed by the simple cases is the node's back holder.
        auto* layer = dynamic_cast<ILayer*>(node->GetBackHolder());
        ASSERT_NE(layer, nullptr);
        context->GetRoot()->SetChild("a", node);
        context->EndTransition();
        // Three frames pass the two clearing frames, so the picture is idle before each change.
        RunFrames(*context, *m_window, 3);
        test.change(*context, *layer);
        EXPECT_EQ(RunFrames(*context, *m_window, 2), test.presentsInTwoFrames) << test.name;
    }
}

TEST_F(GraphicContext, AnimationDrawsWhenItsNextFrameIsDue)
{
    auto source = std::make_unique<CVirtualTimeSource>();
    CVirtualTimeSource& clock = *source;
    // The timer reads the virtual clock, so the animation moves only when the test advances it.
    const CTimer timer(std::move(source));
    auto context = Make(Game(16, 16), 16, 16);
    auto animation = std::make_shared<CAnimationLayer>(timer);
    std::shared_ptr<ILayer> first = context->GetLayerFactory().Create();
    first->SetSurface(Solid(8, 8, ISurface::PIXEL_BITS_24, 0xFF0000FF));
    std::shared_ptr<ILayer> second = context->GetLayerFactory().Create();
    second->SetSurface(Solid(8, 8, ISurface::PIXEL_BITS_24, 0xFF00FF00));
    animation->Start(first);
    animation->AddFrame(second, 100);
    animation->AddFrame(nullptr, 200);
    context->GetRoot()->SetChild("anime", std::make_shared<CProgressiveDisplayObjectSet>(animation));
    context->EndTransition();
    RunFrames(*context, *m_window, 3);
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF0000FFu);
    // After 50 << 10 the first frame still stands and nothing is presented. After a further 60 <<
    // 10 the second frame, added with 100, is due, and one of the two frames presents it.
    clock.Advance(50 << 10);
    EXPECT_EQ(RunFrames(*context, *m_window, 1), 0) << "still the first frame";
    clock.Advance(60 << 10);
    EXPECT_EQ(RunFrames(*context, *m_window, 2), 1) << "the second frame is due";
    EXPECT_EQ(Pixel(*context, 4, 4), 0xFF00FF00u);
}

}  // namespace
}  // namespace navarel
