// The GPU renderer against the software renderer: the same scenes are drawn
// by both, the GPU one in a window of a private X server (OpenGL on Mesa's
// software rasteriser), and their frames are compared channel by channel.

#include "DISPLAY/CProgressiveLayerSet.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CGpuRenderer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CSurface.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"
#include "support/FakePointerInput.h"
#include "support/FakePresenter.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace navarel {
namespace {

// The game screen both renderers draw; the 40 x 30 test layer at (13, 9) spans x 13 to 52 and y 9
// to 38, so it lies wholly inside the 96 x 72 background.
constexpr int GameWidth = 96;
constexpr int GameHeight = 72;
// MakeImage writes this key into every seventh 32-bit pixel, and BuildScene sets it on
// LAYER_MODE_MASKED layers; its top byte is zero so MakeImage can OR the pixel's own alpha into
// it.
constexpr std::uint32_t KeyColour = 0x00FF00FFu;

// How a test layer is drawn over the background.
struct CScene {
    // Printed and traced only by the scaled, turned and mirrored test; the first test builds its
    // own name from the other fields.
    const char* name = "";
    int layerMode = LAYER_MODE_NORMAL;
    ISurface::PIXEL_BITS bits = ISurface::PIXEL_BITS_32;
    int alpha = 255;
    bool masked = false;
    bool clipped = false;
    // kFullScale is the unscaled size; the tests use 3/2, 5/4 and 1/2 of it.
    int xScale = CDisplayObject::kFullScale;
    int yScale = CDisplayObject::kFullScale;
    int rotate = 0;
    bool reverseX = false;
};

// A pixel value that looks random but is the same in every run.
std::uint32_t Noise(int x, int y, int salt)
{
    // There is no state, so the same x, y and salt always give the same value; BuildScene and the
    // transition test pass salt 1 for the background, 2 for the layer, 3 for its mask and 4 for
    // the staged layer, so each image differs.
    std::uint32_t value = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
        static_cast<std::uint32_t>(salt) * 83492791u;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    value ^= value >> 15;
    return value;
}

// Fills a surface made by the context's factory: colours from the noise,
// for 32-bit images alphas that are 0, 255 or anything between, every
// seventh pixel the colour key.
std::shared_ptr<ISurface> MakeImage(
    CGraphicContext& context, int width, int height, ISurface::PIXEL_BITS bits, int salt)
{
    // Init reports success by returning false, which the EXPECT_FALSE here assumes.
    std::shared_ptr<ISurface> surface = context.GetSurfaceFactory().Create();
    EXPECT_FALSE(surface->Init(width, height, bits, 0));
    // Rows are written only between Lock and Unlock.
    surface->Lock();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t noise = Noise(x, y, salt);
            if (bits == ISurface::PIXEL_BITS_8) {
                // 8-bit images, the masks, take one byte a pixel: bits 8 to 15 of the noise.
                row[x] = static_cast<std::uint8_t>(noise >> 8);
                continue;
            }
            std::uint32_t pixel = noise & 0xFFFFFFu;
            // The low two bits of the top byte choose the alpha: 0 gives 0, 1 gives 255, and 2 or
            // 3 take bits 16 to 23. For noise 0x02AB1234 the kind is 2 and the alpha 0xAB, so
            // about half the pixels are partly transparent.
            const std::uint32_t alphaKind = (noise >> 24) % 4;
            const std::uint32_t alpha = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : (noise >> 16) & 0xFFu;
            pixel |= alpha << 24;
            // The test uses the running pixel index, not x alone. In a 40-wide image (0, 0), (7,
            // 0) and (2, 1) are keyed, since 2 + 40 = 42. Keyed pixels keep their alpha, so the
            // key is tried with opaque, clear and in-between alphas.
            if ((x + y * width) % 7 == 0)
                pixel = KeyColour | (alpha << 24);
            // memcpy stores the 32-bit value in host byte order at x * 4, the same stride Compare
            // reads. 24-bit images are filled this way too, alpha byte included.
            std::memcpy(row + x * 4, &pixel, 4);
        }
    }
    surface->Unlock();
    return surface;
}

// Wraps the layer in a CProgressiveLayerSet under the root's id. BuildScene calls it again with
// "0" and "1" for each scene, so each call sets a new node under the same ids. The layer is
// returned so callers can change it; a change shows only after a commit such as EndTransition.
std::shared_ptr<ILayer> AddLayer(CGraphicContext& context, const std::string& id, std::shared_ptr<ISurface> image)
{
    std::shared_ptr<ILayer> layer = context.GetLayerFactory().Create();
    layer->SetSurface(std::move(image));
    context.GetRoot()->SetChild(id, std::make_shared<CProgressiveLayerSet>(layer));
    return layer;
}

// The background over the whole game screen and the test layer on it,
// committed; returns the test layer.
std::shared_ptr<ILayer> BuildScene(CGraphicContext& context, const CScene& scene)
{
    // The 24-bit background covers the whole game screen, so every pixel of an unscaled frame
    // comes from it or from the test layer.
    AddLayer(context, "0", MakeImage(context, GameWidth, GameHeight, ISurface::PIXEL_BITS_24, 1));
    const std::shared_ptr<ILayer> layer = AddLayer(context, "1", MakeImage(context, 40, 30, scene.bits, 2));
    layer->SetLeft(13);
    layer->SetTop(9);
    layer->SetAlpha(scene.alpha);
    layer->SetLayerMode(scene.layerMode);
    layer->SetXScale(scene.xScale);
    layer->SetYScale(scene.yScale);
    layer->SetRotate(scene.rotate);
    layer->SetReverseX(scene.reverseX);
    if (scene.clipped)
        layer->SetClip(CRect(5, 4, 24, 17, RectForm::LeftTopWidthHeight));
    if (scene.masked)
        layer->SetMask(MakeImage(context, 40, 30, ISurface::PIXEL_BITS_8, 3));
    if (scene.layerMode == LAYER_MODE_MASKED)
        dynamic_cast<CLayer&>(*layer).SetColorKey(static_cast<int>(KeyColour));
    // Without this commit Render would go on showing the front state, which does not hold the new
    // layers.
    context.EndTransition();
    return layer;
}

std::unique_ptr<CSurface> RenderAndCapture(CGraphicContext& context)
{
    // Update then Render, as a frame of the main loop runs. CaptureScreen then copies the drawn
    // frame into a new CSurface.
    context.Update();
    context.Render();
    auto frame = std::make_unique<CSurface>();
    context.GetRenderer().CaptureScreen(frame.get());
    return frame;
}

// Blue, green and red of two frames of the same size compared.
struct CDifference {
    // largest is the biggest single-channel difference in the frame; mean is the average over
    // every compared channel value; overOne counts pixels whose largest channel differs by more
    // than 1.
    int largest = 0;
    double mean = 0.0;
    int overOne = 0;
};

CDifference Compare(CSurface& a, CSurface& b)
{
    CDifference difference;
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    // Frames of different sizes give the worst result, so the caller's EXPECT_LE fails as well as
    // the size checks.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return {255, 255.0, a.GetWidth() * a.GetHeight()};
    long total = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const std::uint8_t* rowA = a.GetRow(y);
        const std::uint8_t* rowB = b.GetRow(y);
        for (int x = 0; x < a.GetWidth(); ++x) {
            int pixelLargest = 0;
            // Only channels 0 to 2 count, so the alpha byte is ignored. For A = (10, 20, 30) and B
            // = (11, 20, 28) the differences are 1, 0 and 2. total grows by 3, pixelLargest is 2,
            // and the pixel counts in overOne.
            for (int channel = 0; channel < 3; ++channel) {
                const int d = std::abs(rowA[x * 4 + channel] - rowB[x * 4 + channel]);
                total += d;
                pixelLargest = std::max(pixelLargest, d);
            }
            difference.largest = std::max(difference.largest, pixelLargest);
            difference.overOne += pixelLargest > 1 ? 1 : 0;
        }
    }
    // The divisor is every compared channel value, 3 x 96 x 72 = 20736 for a full frame.
    difference.mean = static_cast<double>(total) / (3.0 * a.GetWidth() * a.GetHeight());
    return difference;
}

CGraphicContext::CSettings Game()
{
    CGraphicContext::CSettings settings;
    settings.width = GameWidth;
    settings.height = GameHeight;
    return settings;
}

class GpuRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty reason means the display is running; otherwise the test is skipped rather than
        // failed.
        const std::string reason = test::XvfbDisplay::Start();
        if (!reason.empty())
            GTEST_SKIP() << "no X server for the GPU renderer: " << reason;
        std::string error;
        m_platform = platform::CreatePlatform({}, error);
        ASSERT_NE(m_platform, nullptr) << error;
    }
    void TearDown() override
    {
        // Released in reverse order of making: the context was made from the window's presenter,
        // and the window from the platform.
        m_gpuContext.reset();
        m_window.reset();
        m_platform.reset();
    }

    // The GPU context in a window of the size; fails the test when OpenGL
    // does not start there.
    CGraphicContext& OpenGpu(int width = GameWidth, int height = GameHeight)
    {
        std::string error;
        platform::CWindowParameters parameters;
        // The window is as big as the game by default, so the frame is drawn at scale 1 without
        // bars and matches a software frame of the same size.
        parameters.m_outer = {0, 0, width, height};
        parameters.m_style = platform::style::FixedFrame;
        parameters.m_title = "GpuRendererTest";
        m_window = m_platform->CreateWindow(parameters, error);
        EXPECT_NE(m_window, nullptr) << error;
        m_gpuContext =
            CGraphicContext::Create(Game(), m_window->GetPresenter(), std::make_shared<CFileFactory>(), &m_input);
        EXPECT_NE(m_gpuContext, nullptr);
        // IsForceSoftware being false means the GPU renderer started; DescribeRenderer puts the
        // renderer used into the failure message.
        EXPECT_FALSE(m_gpuContext->IsForceSoftware()) << m_gpuContext->DescribeRenderer();
        return *m_gpuContext;
    }
    // Valid only after OpenGpu has made a context with a GPU renderer.
    CGpuRenderer& Gpu() { return *m_gpuContext->GetGpuRenderer(); }
    // The software renderer's frame of the scene in a window of the size.
    std::unique_ptr<CSurface> SoftwareFrame(const CScene& scene, int width = GameWidth, int height = GameHeight)
    {
        // A FakePresenter window has no GPU device, so Create falls back to the software renderer,
        // as the last test checks.
        test::FakePresenter window(width, height);
        auto context = CGraphicContext::Create(Game(), window, std::make_shared<CFileFactory>(), &m_input);
        EXPECT_TRUE(context->IsForceSoftware());
        BuildScene(*context, scene);
        return RenderAndCapture(*context);
    }

    test::FakePointerInput m_input;
    std::unique_ptr<platform::IPlatform> m_platform;
    std::unique_ptr<platform::IPlatformWindow> m_window;
    std::unique_ptr<CGraphicContext> m_gpuContext;
};

TEST_F(GpuRenderer, UntransformedLayersMatchTheSoftwareRendererWithinOne)
{
    // 4 modes, 2 pixel depths, 2 layer alphas and masked or not make 32 scenes; with 4
    // colour-keyed scenes and 1 clipped scene there are 37.
    std::vector<CScene> scenes;
    const int modes[] = {LAYER_MODE_NORMAL, LAYER_MODE_ADD, LAYER_MODE_MULTIPLY, LAYER_MODE_SCREEN};
    for (const int mode : modes) {
        for (const auto bits : {ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_32}) {
            for (const int alpha : {255, 128}) {
                for (const bool masked : {false, true}) {
                    CScene scene;
                    scene.layerMode = mode;
                    scene.bits = bits;
                    scene.alpha = alpha;
                    scene.masked = masked;
                    scenes.push_back(scene);
                }
            }
        }
    }
    // LAYER_MODE_MASKED is the colour-key mode in BuildScene, so it is tried apart from the blend
    // modes, with a full and a partial layer alpha.
    for (const auto bits : {ISurface::PIXEL_BITS_24, ISurface::PIXEL_BITS_32}) {
        for (const int alpha : {255, 77}) {
            CScene keyed;
            keyed.layerMode = LAYER_MODE_MASKED;
            keyed.bits = bits;
            keyed.alpha = alpha;
            scenes.push_back(keyed);
        }
    }
    // The clipped scene otherwise keeps the defaults: normal mode, 32-bit, opaque, and masked as
    // well.
    CScene clipped;
    clipped.clipped = true;
    clipped.masked = true;
    scenes.push_back(clipped);

    // One GPU context serves every scene; each BuildScene sets new nodes under "0" and "1" and
    // commits them.
    OpenGpu();
    for (const CScene& scene : scenes) {
        const std::string name = "mode " + std::to_string(scene.layerMode) + ", " +
            (scene.bits == ISurface::PIXEL_BITS_32 ? "with alpha" : "without alpha") + ", layer alpha " +
            std::to_string(scene.alpha) + (scene.masked ? ", masked" : "") + (scene.clipped ? ", clipped" : "");
        SCOPED_TRACE(name);
        BuildScene(*m_gpuContext, scene);
        const std::unique_ptr<CSurface> gpu = RenderAndCapture(*m_gpuContext);
        const CDifference difference = Compare(*gpu, *SoftwareFrame(scene));
        EXPECT_LE(difference.largest, 1) << difference.overOne << " pixels differ by more than 1, mean "
                                         << difference.mean;
        std::printf("%-50s largest %d mean %.4f\n", name.c_str(), difference.largest, difference.mean);
    }
}

TEST_F(GpuRenderer, ScaledTurnedAndMirroredLayersStayCloseToTheSoftwareRenderer)
{
    // Both filter bilinearly, but sample at different points of a pixel
    // (the software path at its top-left corner, the device at its centre)
    // and with different weights, so edges and fine detail differ; the
    // mean difference per channel stays small.
    constexpr double MeanTolerance = 6.0;
    CScene scaled;
    scaled.name = "scaled 1.5 x 1.25";
    // Scaled by 1.5 across and 1.25 down, so source pixels are stretched unevenly.
    scaled.xScale = CDisplayObject::kFullScale * 3 / 2;
    scaled.yScale = CDisplayObject::kFullScale * 5 / 4;
    CScene turned;
    turned.name = "turned 30 degrees";
    turned.rotate = 30;
    turned.bits = ISurface::PIXEL_BITS_24;
    CScene mirrored;
    mirrored.name = "mirrored";
    mirrored.reverseX = true;
    mirrored.layerMode = LAYER_MODE_ADD;
    CScene halved;
    halved.name = "halved, masked";
    halved.xScale = CDisplayObject::kFullScale / 2;
    halved.yScale = CDisplayObject::kFullScale / 2;
    halved.masked = true;
    OpenGpu();
    // Each scene uses the same GPU context, with its nodes set anew by BuildScene.
    for (const CScene& scene : {scaled, turned, mirrored, halved}) {
        SCOPED_TRACE(scene.name);
        BuildScene(*m_gpuContext, scene);
        const CDifference difference = Compare(*RenderAndCapture(*m_gpuContext), *SoftwareFrame(scene));
        EXPECT_LE(difference.mean, MeanTolerance);
        std::printf("%-50s largest %d mean %.4f\n", scene.name, difference.largest, difference.mean);
    }
}

TEST_F(GpuRenderer, FramesWithoutChangesUploadNothingAndDrawOnceALayer)
{
    CScene scene;
    scene.masked = true;
    OpenGpu();
    const std::shared_ptr<ILayer> layer = BuildScene(*m_gpuContext, scene);
    RenderAndCapture(*m_gpuContext);
    // The background, the image and its mask.
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 3);
    // Two draws for the two layers; the mask adds an upload but no draw of its own.
    EXPECT_EQ(Gpu().GetFrameCounts().draws, 2);
    // Frames drawn again although nothing changed (as after an expose).
    for (int frame = 0; frame < 3; ++frame) {
        // An unchanged frame is otherwise not drawn, so the redraw is asked for here; the counts
        // then show a frame drawn from textures already on the device.
        m_gpuContext->RequestRedraw();
        RenderAndCapture(*m_gpuContext);
        EXPECT_EQ(Gpu().GetFrameCounts().uploads, 0);
        EXPECT_EQ(Gpu().GetFrameCounts().draws, 2);
    }
    // A change of one image uploads that image once (an edit of pixels asks
    // for the redraw, as "lyedit" does).
    ISurface* image = layer->GetSurface();
    image->Lock();
    // Flipping the low byte of the first pixel changes the image without any layer setting, so
    // only the redraw request below makes the frame be drawn.
    image->GetRow(0)[0] ^= 0xFF;
    image->Unlock();
    m_gpuContext->RequestRedraw();
    RenderAndCapture(*m_gpuContext);
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 1);
    m_gpuContext->RequestRedraw();
    RenderAndCapture(*m_gpuContext);
    // The texture uploaded for the edit is kept, so the next frame uploads nothing.
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 0);
}

TEST_F(GpuRenderer, ColourKeyTextureIsMadeOncePerChange)
{
    CScene scene;
    scene.layerMode = LAYER_MODE_MASKED;
    OpenGpu();
    const std::shared_ptr<ILayer> layer = BuildScene(*m_gpuContext, scene);
    RenderAndCapture(*m_gpuContext);
    // The background and the layer's keyed image; there is no mask in this scene.
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 2);
    RenderAndCapture(*m_gpuContext);
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 0);
    // A new key is a change of the layer, committed by EndTransition, and it makes the keyed
    // texture once more: one upload.
    dynamic_cast<CLayer&>(*layer).SetColorKey(0x123456);
    m_gpuContext->EndTransition();
    RenderAndCapture(*m_gpuContext);
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 1);
}

TEST_F(GpuRenderer, LostContextIsRebuiltAndTheNextFrameIsRight)
{
    CScene scene;
    scene.masked = true;
    scene.alpha = 200;
    OpenGpu();
    BuildScene(*m_gpuContext, scene);
    const std::unique_ptr<CSurface> before = RenderAndCapture(*m_gpuContext);
    // DeviceReset reports success by returning false. Afterwards the next frame uploads all three
    // textures again and must match the frame before to the last bit.
    ASSERT_FALSE(Gpu().DeviceReset()) << Gpu().GetError();
    const std::unique_ptr<CSurface> after = RenderAndCapture(*m_gpuContext);
    EXPECT_EQ(Gpu().GetFrameCounts().uploads, 3);
    EXPECT_EQ(Compare(*before, *after).largest, 0);

    // A transition's capture of the new state is a render target: after a
    // loss it is drawn again, so the cross-fade goes on from the right
    // picture.
    const std::shared_ptr<ILayer> staged =
        AddLayer(*m_gpuContext, "2", MakeImage(*m_gpuContext, 30, 20, ISurface::PIXEL_BITS_24, 4));
    staged->SetLeft(50);
    staged->SetTop(40);
    // The staged layer is not committed, so the transition's capture of the back state holds it.
    // Alpha 128 draws that capture half over the front, in the middle of a cross-fade.
    m_gpuContext->SetTransitionState(CGraphicContext::TransitionState::Plain);
    m_gpuContext->GetCaptureLayer()->SetAlpha(128);
    const std::unique_ptr<CSurface> fading = RenderAndCapture(*m_gpuContext);
    ASSERT_FALSE(Gpu().DeviceReset()) << Gpu().GetError();
    EXPECT_EQ(Compare(*fading, *RenderAndCapture(*m_gpuContext)).largest, 0);
}

TEST_F(GpuRenderer, ResizedWindowGetsANewFrameAndBars)
{
    CScene scene;
    OpenGpu();
    BuildScene(*m_gpuContext, scene);
    RenderAndCapture(*m_gpuContext);
    // Twice as wide: the game stays at its scale between two bars.
    m_window->SetOuterRect({0, 0, GameWidth * 2, GameHeight});
    // Refit reads the new window size; until it runs, the renderer keeps the old width.
    m_gpuContext->Refit();
    EXPECT_EQ(m_gpuContext->GetRenderer().GetWidth(), GameWidth * 2);
    const std::unique_ptr<CSurface> gpu = RenderAndCapture(*m_gpuContext);
    ASSERT_EQ(gpu->GetWidth(), GameWidth * 2);
    // The software frame of a window of the same size gives the expected bars and offset.
    EXPECT_LE(Compare(*gpu, *SoftwareFrame(scene, GameWidth * 2, GameHeight)).largest, 1);
}

TEST(GpuRendererWithoutDevice, WindowWithoutAGpuDeviceGetsTheSoftwareRenderer)
{
    test::FakePresenter window(GameWidth, GameHeight);
    test::FakePointerInput input;
    auto context = CGraphicContext::Create(Game(), window, std::make_shared<CFileFactory>(), &input);
    ASSERT_NE(context, nullptr);
    // Create falls back to software and records why; DescribeRenderer gives that reason.
    EXPECT_TRUE(context->IsForceSoftware());
    EXPECT_EQ(
        context->DescribeRenderer(), "software (the GPU renderer could not start: this window has no GPU device)");
    CGraphicContext::CSettings forced = Game();
    // When software is forced, no GPU renderer is made at all, so GetGpuRenderer returns null.
    forced.forceSoftwareRender = true;
    auto forcedContext = CGraphicContext::Create(forced, window, std::make_shared<CFileFactory>(), &input);
    EXPECT_EQ(forcedContext->GetGpuRenderer(), nullptr);
    EXPECT_EQ(forcedContext->DescribeRenderer(), "software (forced)");
}

}  // namespace
}  // namespace navarel
