// A scene change of four new 1280x720 PNGs (a background and three sprites
// with alpha) right after a click wait, headless on the software renderer,
// with frames paced in real time at 60 per second as in a window: the click
// comes a second into the wait (a player reads a line at least that long).
// Two figures per run, each in milliseconds:
//
// BM_SceneChange/workers:N: the longest frame (Update and Render) from the
// click until the new scene stands, with N decode workers (0: none, every
// image decoded by the tag that shows it, as before decoding ahead existed).
// The counter boot_to_scene is the time from the boot until the first scene
// (one 1280x720 PNG) is drawn.
#include "BenchGame.h"

#include "ENGINE/CNavarel.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace navarel;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr auto FramePeriod = std::chrono::microseconds(16667);
// The click comes this many frames into the first scene's wait; the new
// scene stands well within SceneFrames after it.
constexpr int WaitFrames = 60;
constexpr int SceneFrames = 30;

// A picture that compresses like a photograph: gradients under noise.
void WritePicture(const std::filesystem::path& path, int seed, bool alpha)
{
    CSurface surface;
    if (surface.Init(Width, Height, alpha ? ISurface::PIXEL_BITS_32 : ISurface::PIXEL_BITS_24, 0))
        std::abort();
    std::minstd_rand noise(static_cast<std::uint32_t>(seed));
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* row = surface.GetRow(y);
        for (int x = 0; x < Width; ++x) {
            const int grain = static_cast<int>(noise() % 24);
            row[x * 4 + 0] = static_cast<std::uint8_t>((x / 6 + seed * 40 + grain) & 0xFF);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y / 3 + grain) & 0xFF);
            row[x * 4 + 2] = static_cast<std::uint8_t>(((x + y) / 9 + seed * 13) & 0xFF);
            const int dx = x - Width / 2;
            const int dy = y - Height / 2;
            row[x * 4 + 3] = alpha ? static_cast<std::uint8_t>(dx * dx + dy * dy < 300 * 300 ? 255 : grain) : 255;
        }
    }
    CPng png;
    CPngOutputBuffer out;
    if (png.Save(&surface, out, -1))
        std::abort();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data.get()), static_cast<std::streamsize>(out.size));
}

class CSceneChangeGame {
public:
    CSceneChangeGame()
    {
        std::filesystem::create_directories(m_folder);
        WritePicture(m_folder / "first.png", 0, false);
        WritePicture(m_folder / "bg.png", 1, false);
        for (int sprite = 1; sprite <= 3; ++sprite)
            WritePicture(m_folder / ("s" + std::to_string(sprite) + ".png"), sprite + 1, true);
        std::ofstream(m_folder / "main.iet") << "[lyc id=bg file=first.png][flip]@"
                                                "[lyc id=bg file=bg.png][lyc id=s1 file=s1.png]"
                                                "[lyc id=s2 file=s2.png][lyc id=s3 file=s3.png][flip]@";
    }
    ~CSceneChangeGame() { std::filesystem::remove_all(m_folder); }
    CSceneChangeGame(const CSceneChangeGame&) = delete;
    CSceneChangeGame& operator=(const CSceneChangeGame&) = delete;

    const std::filesystem::path& GetFolder() const { return m_folder; }

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-scene-" + std::to_string(::getpid()));
};

struct CFigures {
    double bootToSceneMs = 0;
    double longestFrameMs = 0;
};

// One run of the game from its boot to the second scene; false when the
// engine did not start.
bool RunSceneChange(const std::filesystem::path& game, CFigures& figures)
{
    CEnterKeyDevice keys({Width, Height});
    const Clock::time_point boot = Clock::now();
    // Room in the cache for the scene shown and the next one.
    CBenchGame bench({.gameFolder = game,
                         .saveFolder = game / "save",
                         .width = Width,
                         .height = Height,
                         .values = {{"ini.SurfaceCacheSize", 64 << 20}}},
        keys);
    if (!bench.IsReady())
        return false;
    CNavarel& engine = bench.Engine();
    Clock::time_point deadline = Clock::now();
    Clock::time_point end;
    std::uint32_t now = 0;
    const auto frame = [&] {
        const Clock::time_point start = Clock::now();
        now += 17;
        bench.Input().Poll(now);
        engine.Update(now);
        engine.GetGraphics()->Render();
        end = Clock::now();
        deadline += FramePeriod;
        std::this_thread::sleep_until(deadline);
        return std::chrono::duration<double, std::milli>(end - start).count();
    };
    frame();
    figures.bootToSceneMs = std::chrono::duration<double, std::milli>(end - boot).count();
    for (int i = 0; i < WaitFrames; ++i)
        frame();
    keys.enterDown = true;
    figures.longestFrameMs = frame();
    keys.enterDown = false;
    for (int i = 0; i < SceneFrames; ++i)
        figures.longestFrameMs = std::max(figures.longestFrameMs, frame());
    return engine.GetGraphics()->GetSurfaceManager().GetInUse().contains("s3.png");
}

void BM_SceneChange(benchmark::State& state)
{
    CSceneChangeGame game;
    // The engine reads the number of decode workers when it starts.
    ::setenv("NAVAREL_DECODE_THREADS", std::to_string(state.range(0)).c_str(), 1);
    double bootToScene = 0;
    for (auto _ : state) {
        CFigures figures;
        if (!RunSceneChange(game.GetFolder(), figures)) {
            state.SkipWithError("the scene change did not run");
            break;
        }
        state.SetIterationTime(figures.longestFrameMs / 1000);
        bootToScene += figures.bootToSceneMs;
    }
    ::unsetenv("NAVAREL_DECODE_THREADS");
    state.counters["boot_to_scene"] = benchmark::Counter(bootToScene, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SceneChange)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
