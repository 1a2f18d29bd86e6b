// The render pass of the demo game (demo/ of the source tree) in the
// software back end at 1280x720, headless: the engine plays the demo with
// Enter pressed every 80 frames, as scripts/demo does.
//
// BM_HeaviestSceneRender: Render of the demo's heaviest scene (the picture
// scene: background, two characters, one turned and one mirrored at 120 %,
// the full-screen shade at 200 % in multiply mode, a glow in add mode, three
// stars in screen mode and the masked picture), which stands still, so its
// prepared copies are reused as in any frame without animation; each frame
// is asked to draw, as when something outside the tree changed.
// BM_DemoRenderPerFrame: the average Render of every frame of the whole demo,
// animations included (the Updates between are not timed).
// BM_RuleTransitionFrame and BM_CrossFadeFrame: the heaviest scene's Render
// during a transition to the same scene, a rule transition with a soft edge
// (rule: diagonal bands) and a cross-fade, each frame capturing the back
// state again as while something in it still moves: the front state put on
// the screen (from its picture, since nothing else in the scene changes),
// the back state drawn into the capture surface, the rule alphas worked out
// (rule only) and the capture drawn over the front. BM_RuleTransitionSteady
// is the rule frame when nothing in the back state moves, as in most frames
// of a transition: the capture of the frame before is drawn again.
// BM_RuleTransitionFrameNoise is BM_RuleTransitionFrame with a rule of
// random values, which no tile of the screen escapes.
// BM_RuleToPlainRatio/R/M times the plain frame and the rule frame of
// BM_RuleTransitionFrame in turns, so that both meet the same load of the
// machine, and reports their CPU times (plain_ms, rule_ms) and the ratio.
// R is the rule: 0 diagonal bands, 1 noise. M 0: nothing else in the scene
// changes, so the rule frame starts from its picture of the front state; M 1:
// something changes every frame, so the front is drawn anew as well.
#include "BenchGame.h"

#include "DISPLAY/SceneChanges.h"
#include "ENGINE/CNavarel.h"
#include "GRAPHICS/CGpuRenderer.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurface.h"
#include "PLATFORM/IInputDevice.h"
#include "PLATFORM/IPlatform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace navarel;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr std::uint32_t ClickPeriod = 80;
// The demo's picture scene starts at the fifth click and is complete well
// before the sixth.
constexpr std::uint32_t HeaviestSceneFrame = 5 * ClickPeriod + 70;
constexpr std::uint32_t DemoFrames = 700;

// The demo running in a window of its size, headless (software renderer)
// or on the display (the GPU renderer where OpenGL starts); save files go to
// a temporary folder.
class CDemo {
public:
    explicit CDemo(platform::PlatformKind kind = platform::PlatformKind::Headless)
    {
        const std::filesystem::path demo = std::filesystem::path(__FILE__).parent_path().parent_path() / "demo";
        m_game.emplace(
            CBenchGame::CSettings {
                .gameFolder = demo, .saveFolder = m_save, .width = Width, .height = Height, .kind = kind},
            m_keys);
    }
    ~CDemo()
    {
        m_game.reset();
        std::filesystem::remove_all(m_save);
    }
    CDemo(const CDemo&) = delete;
    CDemo& operator=(const CDemo&) = delete;

    bool IsReady() const { return m_game->IsReady(); }
    std::uint32_t GetFrame() const { return m_frame; }
    CGraphicContext& Graphics() { return *m_game->Engine().GetGraphics(); }
    // The input and Update of the next frame.
    void Step()
    {
        ++m_frame;
        m_keys.enterDown = m_frame % ClickPeriod == 0;
        m_game->Input().Poll(m_frame * 17);
        m_game->Engine().Update(m_frame * 17);
    }

private:
    std::filesystem::path m_save =
        std::filesystem::temp_directory_path() / ("navarel-bench-demo-" + std::to_string(::getpid()));
    CEnterKeyDevice m_keys {{Width, Height}};
    std::optional<CBenchGame> m_game;
    std::uint32_t m_frame = 0;
};

void BM_HeaviestSceneRender(benchmark::State& state)
{
    CDemo demo;
    if (!demo.IsReady()) {
        state.SkipWithError("the demo did not start");
        return;
    }
    while (demo.GetFrame() < HeaviestSceneFrame) {
        demo.Step();
        demo.Graphics().Render();
    }
    for (auto _ : state) {
        // A frame in which nothing changed is not drawn at all.
        demo.Graphics().RequestRedraw();
        demo.Graphics().Render();
    }
}

enum class Rule { DiagonalBands, Noise };

// The demo in its heaviest scene with a transition of the given kind
// started; false when the demo did not start.
bool StartTransition(CDemo& demo, CGraphicContext::TransitionState kind, Rule kindOfRule = Rule::DiagonalBands)
{
    if (!demo.IsReady())
        return false;
    while (demo.GetFrame() < HeaviestSceneFrame) {
        demo.Step();
        demo.Graphics().Render();
    }
    CSurface rule;
    if (rule.Init(Width, Height, ISurface::PIXEL_BITS_8, 0))
        return false;
    std::mt19937 random(1);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            rule.GetRow(y)[x] = static_cast<std::uint8_t>(kindOfRule == Rule::Noise ? random() : (x + y) / 8);
        }
    }
    if (demo.Graphics().SetRule(rule))
        return false;
    demo.Graphics().SetTransitionState(kind);
    demo.Graphics().SetTransitionProgress(128, 32);
    // A cross-fade at its middle; a rule transition draws its capture
    // unfaded, as the trans tag starts it.
    demo.Graphics().GetCaptureLayer()->SetAlpha(kind == CGraphicContext::TransitionState::Plain ? 128 : 255);
    return true;
}

// Whether every frame captures the back state again.
enum class Capture { EveryFrame, Once };

void BM_TransitionFrame(benchmark::State& state, CGraphicContext::TransitionState kind,
    Capture capture = Capture::EveryFrame, Rule rule = Rule::DiagonalBands)
{
    CDemo demo;
    if (!StartTransition(demo, kind, rule)) {
        state.SkipWithError("the demo did not start");
        return;
    }
    for (auto _ : state) {
        // Asks for the capture of the back state again.
        if (capture == Capture::EveryFrame)
            demo.Graphics().SetTransitionState(kind);
        demo.Graphics().Render();
    }
}

void BM_RuleTransitionFrame(benchmark::State& state)
{
    BM_TransitionFrame(state, CGraphicContext::TransitionState::Rule);
}

void BM_RuleTransitionFrameNoise(benchmark::State& state)
{
    BM_TransitionFrame(state, CGraphicContext::TransitionState::Rule, Capture::EveryFrame, Rule::Noise);
}

// The CPU time of this thread in seconds.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_RuleToPlainRatio(benchmark::State& state)
{
    CDemo demo;
    const Rule rule = state.range(0) == 0 ? Rule::DiagonalBands : Rule::Noise;
    const bool sceneMoves = state.range(1) != 0;
    if (!StartTransition(demo, CGraphicContext::TransitionState::Rule, rule)) {
        state.SkipWithError("the demo did not start");
        return;
    }
    double plain = 0.0;
    double transition = 0.0;
    for (auto _ : state) {
        // The transition to the same scene stops without a commit, so the
        // plain frame shows the scene the rule frame starts from.
        demo.Graphics().SetTransitionState(CGraphicContext::TransitionState::None);
        const double start = ThreadSeconds();
        demo.Graphics().Render();
        const double middle = ThreadSeconds();
        demo.Graphics().SetTransitionState(CGraphicContext::TransitionState::Rule);
        if (sceneMoves)
            CSceneChanges::Mark();
        demo.Graphics().Render();
        transition += ThreadSeconds() - middle;
        plain += middle - start;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plain * 1e3 / frames;
    state.counters["rule_ms"] = transition * 1e3 / frames;
    state.counters["ratio"] = plain > 0.0 ? transition / plain : 0.0;
}

void BM_RuleTransitionSteady(benchmark::State& state)
{
    BM_TransitionFrame(state, CGraphicContext::TransitionState::Rule, Capture::Once);
}

void BM_CrossFadeFrame(benchmark::State& state)
{
    BM_TransitionFrame(state, CGraphicContext::TransitionState::Plain);
}

void BM_DemoRenderPerFrame(benchmark::State& state)
{
    auto demo = std::make_unique<CDemo>();
    for (auto _ : state) {
        if (!demo->IsReady()) {
            state.SkipWithError("the demo did not start");
            break;
        }
        demo->Step();
        const auto start = std::chrono::steady_clock::now();
        demo->Graphics().Render();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (demo->GetFrame() == DemoFrames) {
            demo.reset();
            demo = std::make_unique<CDemo>();
        }
    }
}

// The heaviest scene drawn by the GPU renderer in a window on the display
// (run under an X server: with Mesa's software rasteriser this is a sanity
// figure beside the software renderer's, not a goal), reading the frame
// back as a finished frame would be shown; the counters give the draw
// calls and texture uploads of one frame.
void BM_HeaviestSceneRenderGpu(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under an X server (xvfb-run)");
        return;
    }
    CDemo demo(platform::PlatformKind::Display);
    CGpuRenderer* gpu = demo.IsReady() ? demo.Graphics().GetGpuRenderer() : nullptr;
    if (!gpu || demo.Graphics().IsForceSoftware()) {
        state.SkipWithError("the GPU renderer did not start");
        return;
    }
    while (demo.GetFrame() < HeaviestSceneFrame) {
        demo.Step();
        demo.Graphics().Render();
    }
    CSurface frame;
    for (auto _ : state) {
        demo.Graphics().Render();
        // Waits for the device to finish the frame.
        demo.Graphics().GetRenderer().CaptureScreen(&frame);
    }
    state.counters["draws"] = gpu->GetFrameCounts().draws;
    state.counters["uploads"] = gpu->GetFrameCounts().uploads;
}

}  // namespace

BENCHMARK(BM_HeaviestSceneRenderGpu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestSceneRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleTransitionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleTransitionFrameNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleTransitionSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleToPlainRatio)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRenderPerFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(DemoFrames);

BENCHMARK_MAIN();
