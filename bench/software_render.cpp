// The software renderer's render pass over a typical frame at 1280x720: an
// opaque background, three 600x720 character sprites with per-pixel alpha
// and a 1200x250 message window at layer alpha 200; once plain and once with
// the middle sprite scaled 150 % and turned 10 degrees (its prepared copy
// made before timing), and once with that sprite turning a degree a frame,
// so its prepared copy is made again every frame. The same layers
// composited with pixman (SRC, OVER, OVER with a solid mask) give the
// yardstick.
#include "DISPLAY/VisualProperties.h"
#include "FILE/CFile.h"
#include "GRAPHICS/BlendKernels.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CLayer.h"
#include "GRAPHICS/CSurface.h"
#include "PLATFORM/IPresenter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace navarel;

// The screen size, shared by the null presenter, the context settings and the pixman screen image.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSpriteWidth = 600;
constexpr int kSpriteHeight = 720;
// Each sprite is 600 wide, so they span 0–600, 340–940 and 680–1280; neighbours overlap by 260
// pixels and the last ends at the right edge.
constexpr int kSpriteLefts[3] = {0, 340, 680};
constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 250;
constexpr int kWindowLeft = 40;
constexpr int kWindowTop = 450;
// Layer alpha out of 255. In the pixman version it becomes the solid mask's 16-bit alpha, 200 *
// 257 = 51400, the same fraction as 200/255.
constexpr int kWindowAlpha = 200;

// Reports the client size and drops every presented picture, so a Render costs only the
// composition and nothing outside the process.
class CNullWindow : public platform::IPresenter {
public:
    int GetClientWidth() const override { return kWidth; }
    int GetClientHeight() const override { return kHeight; }
    void Present(const std::uint8_t*, int, int, int, int, int) override { }
};

// A smooth gradient for the background.
std::shared_ptr<CSurface> MakeBackground()
{
    auto surface = std::make_shared<CSurface>();
    // A nonzero result from Init aborts the run, so no benchmark works on a half-made surface.
    if (surface->Init(kWidth, kHeight, ISurface::PIXEL_BITS_24, 0))
        std::abort();
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int x = 0; x < kWidth; ++x) {
            // Four bytes per pixel in blue, green, red, alpha order, the order ToPixman reads
            // back. For x = 640, blue is 640 * 255 / 1280 = 127.
            row[x * 4 + 0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            // Red stays within 128..191.
            row[x * 4 + 2] = static_cast<std::uint8_t>(128 + (x + y) % 64);
            row[x * 4 + 3] = 255;
        }
    }
    return surface;
}

// A character-like figure: an opaque body with a soft edge on a
// transparent field, covering about half of the box.
std::shared_ptr<CSurface> MakeSprite(int seed)
{
    auto surface = std::make_shared<CSurface>();
    if (surface->Init(kSpriteWidth, kSpriteHeight, ISurface::PIXEL_BITS_32, 0))
        std::abort();
    for (int y = 0; y < kSpriteHeight; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int x = 0; x < kSpriteWidth; ++x) {
            // The body is an ellipse centred at (300, 432) with half-axes 228 and 396 pixels.
            const float dx = (static_cast<float>(x) - kSpriteWidth / 2.0f) / (kSpriteWidth * 0.38f);
            const float dy = (static_cast<float>(y) - kSpriteHeight * 0.6f) / (kSpriteHeight * 0.55f);
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Alpha is full up to distance 11/12 and falls linearly to 0 at distance 1, a
            // one-twelfth soft edge; distance 0.95 gives (0.05 * 12) * 255 = 153.
            const float coverage = std::fmin(std::fmax((1.0f - distance) * 12.0f, 0.0f), 1.0f);
            // The seed shifts the colours, so the three sprites differ: red is 200, 170 and 140
            // for seeds 0, 1 and 2.
            row[x * 4 + 0] = static_cast<std::uint8_t>((x * 3 + seed * 40) & 255);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y + seed * 70) & 255);
            row[x * 4 + 2] = static_cast<std::uint8_t>(200 - seed * 30);
            row[x * 4 + 3] = static_cast<std::uint8_t>(coverage * 255.0f);
        }
    }
    return surface;
}

// A message window: nearly opaque with a transparent rounded border.
std::shared_ptr<CSurface> MakeWindow()
{
    auto surface = std::make_shared<CSurface>();
    if (surface->Init(kWindowWidth, kWindowHeight, ISurface::PIXEL_BITS_32, 0))
        std::abort();
    for (int y = 0; y < kWindowHeight; ++y) {
        std::uint8_t* row = surface->GetRow(y);
        for (int x = 0; x < kWindowWidth; ++x) {
            // Four 8x8 corner squares get alpha 0; every other pixel gets 230.
            const bool corner = (x < 8 || x >= kWindowWidth - 8) && (y < 8 || y >= kWindowHeight - 8);
            row[x * 4 + 0] = 60;
            row[x * 4 + 1] = 30;
            row[x * 4 + 2] = 20;
            row[x * 4 + 3] = corner ? 0 : 230;
        }
    }
    return surface;
}

// The frame is returned through a unique_ptr, so the window keeps one address for the context
// created with it. Declared first, the window is built before the context and destroyed after it.
struct CFrame {
    CNullWindow window;
    std::unique_ptr<CGraphicContext> context;
    // The transformed middle sprite's node, which BM_RenderFrameTurning turns every frame; it
    // stays null when the frame is built untransformed.
    std::shared_ptr<CProgressiveLayerSet> turned;
};

// Builds a layer from the context's factory, sets its surface, position and alpha, then attaches
// it under the root with the given id. It returns the wrapping node, so the caller can set scale,
// rotation and anchor on it.
std::shared_ptr<CProgressiveLayerSet> AddLayer(
    CGraphicContext& context, const char* id, std::shared_ptr<ISurface> surface, int left, int top, int alpha)
{
    std::shared_ptr<ILayer> layer = context.GetLayerFactory().Create();
    layer->SetSurface(std::move(surface));
    layer->SetLeft(left);
    layer->SetTop(top);
    layer->SetAlpha(alpha);
    auto node = std::make_shared<CProgressiveLayerSet>(layer);
    context.GetRoot()->SetChild(id, node);
    return node;
}

std::unique_ptr<CFrame> MakeFrame(bool transformed)
{
    auto frame = std::make_unique<CFrame>();
    CGraphicContext::CSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    frame->context = CGraphicContext::Create(settings, frame->window, std::make_shared<CFileFactory>(), nullptr);
    CGraphicContext& context = *frame->context;
    AddLayer(context, "0", MakeBackground(), 0, 0, 255);
    for (int i = 0; i < 3; ++i) {
        auto node = AddLayer(context, i == 0 ? "1" : i == 1 ? "2" : "3", MakeSprite(i), kSpriteLefts[i], 0, 255);
        if (transformed && i == 1) {
            // The anchor is the sprite's centre (300, 360), the same point the pixman yardstick
            // scales and turns about.
            node->SetAnchorX(kSpriteWidth / 2);
            node->SetAnchorY(kSpriteHeight / 2);
            node->SetXScale(PercentToFixed(150));
            node->SetYScale(PercentToFixed(150));
            node->SetRotate(10);
            frame->turned = node;
        }
    }
    AddLayer(context, "4", MakeWindow(), kWindowLeft, kWindowTop, kWindowAlpha);
    context.EndTransition();
    // The first frames clear the screen and build the prepared copies.
    for (int i = 0; i < 3; ++i) {
        context.Render();
    }
    return frame;
}

void RenderFrame(benchmark::State& state, bool transformed, KernelSet kernels)
{
    // The previous kernel set is restored at the end, so later benchmarks in the process,
    // BM_RenderFrameTurning among them, start from the set in force before.
    const KernelSet previous = GetKernelSet();
    SelectKernelSet(kernels);
    // The frame is built after the selection, so its warm-up renders already use the chosen
    // kernels.
    auto frame = MakeFrame(transformed);
    for (auto _ : state) {
        // A frame in which nothing changed is not drawn at all.
        frame->context->RequestRedraw();
        frame->context->Render();
        // Makes the compiler treat all memory as read, so the render's stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    SelectKernelSet(previous);
}

void BM_RenderFrame(benchmark::State& state)
{
    RenderFrame(state, false, KernelSet::Simd);
}
void BM_RenderFrameTransformed(benchmark::State& state)
{
    RenderFrame(state, true, KernelSet::Simd);
}
void BM_RenderFrameTurning(benchmark::State& state)
{
    auto frame = MakeFrame(true);
    int angle = 10;
    for (auto _ : state) {
        // The angle runs 11, 12, …, 360, then 360 % 360 + 1 = 1. It differs every frame, so no
        // RequestRedraw is needed.
        angle = angle % 360 + 1;
        frame->turned->SetRotate(angle);
        frame->context->Render();
        benchmark::ClobberMemory();
    }
}
void BM_RenderFrameScalar(benchmark::State& state)
{
    RenderFrame(state, false, KernelSet::Reference);
}
void BM_RenderFrameTransformedScalar(benchmark::State& state)
{
    RenderFrame(state, true, KernelSet::Reference);
}

// pixman wants premultiplied alpha; the bytes are otherwise the same.
pixman_image_t* ToPixman(ISurface& surface, bool alpha, std::vector<std::uint32_t>& storage)
{
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    // The returned image draws on storage, so the caller must keep the vector alive until the
    // image is unreferenced.
    storage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = surface.GetRow(y);
        for (int x = 0; x < width; ++x) {
            // For an opaque image a = 255 and premultiplying leaves each byte as it was: (200 *
            // 255 + 127) / 255 = 200. With a = 128, 200 becomes 25727 / 255 = 100.
            const std::uint32_t a = alpha ? row[x * 4 + 3] : 255;
            const auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Bytes 0, 1 and 2 (blue, green, red) go to the low, middle and high colour bytes of
            // the 32-bit pixel.
            storage[static_cast<std::size_t>(y * width + x)] = (a << 24) | (premultiply(row[x * 4 + 2]) << 16) |
                (premultiply(row[x * 4 + 1]) << 8) | premultiply(row[x * 4 + 0]);
        }
    }
    // x8r8g8b8 ignores the top byte, so the background is treated as opaque.
    return pixman_image_create_bits(
        alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, width, height, storage.data(), width * 4);
}

void PixmanFrame(benchmark::State& state, bool transformed)
{
    auto background = MakeBackground();
    std::vector<std::uint32_t> backgroundBits;
    pixman_image_t* bg = ToPixman(*background, false, backgroundBits);
    std::vector<std::uint32_t> spriteBits[3];
    pixman_image_t* sprites[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto sprite = MakeSprite(i);
        sprites[i] = ToPixman(*sprite, true, spriteBits[i]);
    }
    auto window = MakeWindow();
    std::vector<std::uint32_t> windowBits;
    pixman_image_t* windowImage = ToPixman(*window, true, windowBits);
    // Only the alpha of this solid mask scales the window under OVER; the colour channels are left
    // at zero.
    const pixman_color_t maskColour = {0, 0, 0, static_cast<std::uint16_t>(kWindowAlpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
    std::vector<std::uint32_t> screenBits(static_cast<std::size_t>(kWidth) * kHeight);
    pixman_image_t* screen = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, screenBits.data(), kWidth * 4);

    // The turned sprite is resampled once, as the engine's prepared copy is.
    int turnedLeft = kSpriteLefts[1];
    int turnedTop = 0;
    std::vector<std::uint32_t> turnedBits;
    pixman_image_t* turned = nullptr;
    if (transformed) {
        const double angle = 10.0 * 3.14159265358979 / 180.0;
        const double scale = 1.5;
        // The bounding box of the sprite after scaling to 900x1080 and turning 10 degrees: 900 cos
        // + 1080 sin ≈ 1073.9, so tw = 1074, and 900 sin + 1080 cos ≈ 1219.9, so th = 1220.
        const double w = kSpriteWidth * scale * std::cos(angle) + kSpriteHeight * scale * std::sin(angle);
        const double h = kSpriteWidth * scale * std::sin(angle) + kSpriteHeight * scale * std::cos(angle);
        const int tw = static_cast<int>(std::ceil(w));
        const int th = static_cast<int>(std::ceil(h));
        // Zero-filled, so the corners the turned sprite does not reach stay transparent.
        turnedBits.assign(static_cast<std::size_t>(tw) * th, 0);
        turned = pixman_image_create_bits(PIXMAN_a8r8g8b8, tw, th, turnedBits.data(), tw * 4);
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        // pixman transforms map destination pixels back to source ones. Each call here applies
        // after the previous one: centre the box, turn by minus the angle, shrink by 1.5, then
        // move to the sprite's centre.
        pixman_transform_translate(
            &transform, nullptr, pixman_double_to_fixed(-tw / 2.0), pixman_double_to_fixed(-th / 2.0));
        pixman_transform_rotate(
            &transform, nullptr, pixman_double_to_fixed(std::cos(-angle)), pixman_double_to_fixed(std::sin(-angle)));
        pixman_transform_scale(
            &transform, nullptr, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
        pixman_transform_translate(&transform, nullptr, pixman_double_to_fixed(kSpriteWidth / 2.0),
            pixman_double_to_fixed(kSpriteHeight / 2.0));
        // From here sprites[1] is used only as the source of this resampling; the loop draws
        // turned in its place.
        pixman_image_set_transform(sprites[1], &transform);
        pixman_image_set_filter(sprites[1], PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Sprite pixels that map outside the source come out transparent under pixman's default
        // no-repeat.
        pixman_image_composite32(PIXMAN_OP_SRC, sprites[1], nullptr, turned, 0, 0, 0, 0, 0, 0, tw, th);
        // The centres line up: turnedLeft = 340 + 300 − 537 = 103 and turnedTop = 360 − 610 =
        // −250. The part above the screen is clipped by the composite.
        turnedLeft = kSpriteLefts[1] + kSpriteWidth / 2 - tw / 2;
        turnedTop = kSpriteHeight / 2 - th / 2;
    }

    for (auto _ : state) {
        // SRC overwrites the whole screen each frame, so no earlier frame shows through.
        pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, screen, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        for (int i = 0; i < 3; ++i) {
            if (transformed && i == 1) {
                const int tw = pixman_image_get_width(turned);
                const int th = pixman_image_get_height(turned);
                pixman_image_composite32(
                    PIXMAN_OP_OVER, turned, nullptr, screen, 0, 0, 0, 0, turnedLeft, turnedTop, tw, th);
            } else {
                pixman_image_composite32(PIXMAN_OP_OVER, sprites[i], nullptr, screen, 0, 0, 0, 0, kSpriteLefts[i], 0,
                    kSpriteWidth, kSpriteHeight);
            }
        }
        pixman_image_composite32(PIXMAN_OP_OVER, windowImage, mask, screen, 0, 0, 0, 0, kWindowLeft, kWindowTop,
            kWindowWidth, kWindowHeight);
        benchmark::ClobberMemory();
    }
    // Each image is unreferenced before its storage vector goes out of scope at the end of the
    // function.
    for (pixman_image_t* image : {bg, sprites[0], sprites[1], sprites[2], windowImage, mask, screen}) {
        pixman_image_unref(image);
    }
    if (turned != nullptr) {
        pixman_image_unref(turned);
    }
}

void BM_PixmanFrame(benchmark::State& state)
{
    PixmanFrame(state, false);
}
void BM_PixmanFrameTransformed(benchmark::State& state)
{
    PixmanFrame(state, true);
}

// Each engine benchmark is registered next to its pixman yardstick where one exists, so the pairs
// appear together in the output.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameTransformed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFrameTransformed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameTurning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameTransformedScalar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
