/*
 * Exercises the composite renderer's registration and activation, and the software renderer's
 * target switching and clipped presentation, driving both against a fake 20x10 presenter. These
 * methods return true on failure, so EXPECT_FALSE marks success. The composite has no active
 * renderer until Init. After Init the registered renderer is active, and its size and target are
 * reported through the composite.
 */
#include "GRAPHICS/CGraphicRenderer.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "support/FakePresenter.h"

#include <gtest/gtest.h>

namespace navarel {
namespace {

// Builds a layer factory over the given renderer; the second constructor argument is left null.
std::unique_ptr<CLayerFactory> Layers(std::shared_ptr<IGraphicRenderer> renderer)
{
    return std::make_unique<CLayerFactory>(std::move(renderer), nullptr);
}

TEST(CGraphicRenderer, RegistrationNeedsAllThreePartsAndTakesARendererOnce)
{
    CGraphicRenderer composite;
    auto software = std::make_shared<CSoftwareRenderer>();
    // A registration that lacks any one of renderer, layer factory or surface factory is refused.
    EXPECT_TRUE(composite.RegisterRenderer(nullptr, Layers(software), std::make_unique<CSurfaceFactory>()));
    EXPECT_TRUE(composite.RegisterRenderer(software, nullptr, std::make_unique<CSurfaceFactory>()));
    EXPECT_TRUE(composite.RegisterRenderer(software, Layers(software), nullptr));
    EXPECT_FALSE(composite.RegisterRenderer(software, Layers(software), std::make_unique<CSurfaceFactory>()));
    // Registering the same renderer a second time also returns false, and Init below still reports
    // index 0 with that renderer active.
    EXPECT_FALSE(composite.RegisterRenderer(software, Layers(software), std::make_unique<CSurfaceFactory>()));

    // Nothing is active before Init: every operation is a no-op.
    EXPECT_EQ(composite.GetActiveIndex(), -1);
    // Before Init the getters report zero size and null targets, and Clear and RenderEnd must
    // return with no renderer to forward to.
    EXPECT_EQ(composite.GetWidth(), 0);
    EXPECT_EQ(composite.GetRenderTarget(), nullptr);
    EXPECT_EQ(composite.GetLayerFactory(), nullptr);
    composite.Clear();
    composite.RenderEnd();

    test::FakePresenter window(20, 10);
    EXPECT_FALSE(composite.Init(window));
    EXPECT_EQ(composite.GetActiveIndex(), 0);
    EXPECT_EQ(composite.GetActiveRenderer(), software);
    EXPECT_EQ(composite.GetWidth(), 20);
    // Once initialised, the software renderer is itself the render target rather than a separate
    // surface.
    EXPECT_EQ(composite.GetRenderTarget(), software.get());
    EXPECT_NE(composite.GetSurfaceFactory(), nullptr);
}

TEST(CSoftwareRenderer, RenderTargetsAndPresentation)
{
    test::FakePresenter window(20, 10);
    CSoftwareRenderer renderer;
    ASSERT_FALSE(renderer.Init(window));
    EXPECT_EQ(renderer.GetBackBuffer().GetPixelBits(), ISurface::PIXEL_BITS_32);
    CSurface offscreen;
    EXPECT_FALSE(offscreen.Init(4, 4, ISurface::PIXEL_BITS_24, ISurface::FLAG_RENDER_TARGET));
    // An offscreen surface flagged as a render target can replace the back buffer; passing null
    // restores the renderer itself.
    renderer.SetRenderTarget(&offscreen);
    EXPECT_EQ(renderer.GetRenderTarget(), &offscreen);
    renderer.SetRenderTarget(nullptr);
    EXPECT_EQ(renderer.GetRenderTarget(), &renderer);
    renderer.SetRenderTarget(&offscreen);
    // Clear also resets the target to the renderer, as the next check expects.
    renderer.Clear();
    EXPECT_EQ(renderer.GetRenderTarget(), &renderer);

    // The source rectangle starts at x 25, wholly outside the 20-pixel-wide back buffer, so
    // PresentRect fails and presents nothing.
    EXPECT_TRUE(renderer.PresentRect(
        CRect(25, 0, 5, 5, RectForm::LeftTopWidthHeight), CRect(0, 0, 20, 10, RectForm::LeftTopWidthHeight)));
    EXPECT_EQ(window.presented, 0);
    // The expected numbers match clipping the source (x 15..25, y 5..15) to the 20x10 back buffer
    // and to the destination (x 0..18, y 0..20). That gives x 15..18, a width of 3, and y 5..10, a
    // height of 5.
    EXPECT_FALSE(renderer.PresentRect(
        CRect(15, 5, 10, 10, RectForm::LeftTopWidthHeight), CRect(0, 0, 18, 20, RectForm::LeftTopWidthHeight)));
    EXPECT_EQ(window.lastX, 15);
    EXPECT_EQ(window.lastY, 5);
    EXPECT_EQ(window.lastWidth, 3);
    EXPECT_EQ(window.lastHeight, 5);
    // RenderEnd presents the full 20-pixel width of the back buffer, which brings the presentation
    // count to 2.
    renderer.RenderEnd();
    EXPECT_EQ(window.lastWidth, 20);
    EXPECT_EQ(window.presented, 2);
}

}  // namespace
}  // namespace navarel
