// Save slots of a scene like the one players save in, headless at 160x120:
// two image layers and one staged, a finished tween, a message layer in the
// middle of a page with ruby and two fonts open, a backlog of 20 pages,
// looping music after an "sfade", a looping effect, and a macro with a local
// variable called from a subroutine.
//
// BM_MakeSlot: the slot's record built and finalised in memory.
// BM_SaveSlotToDisk: the same written to the temporary folder the way every
// save file is written (temporary file, flushed, renamed, folder flushed).
// BM_LoadSlot: the slot read and the scene rebuilt by the replay; the images
// come from the surface cache, so decoding is not part of it.
#include "BenchGame.h"

#include "ENGINE/CNavarel.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "SAVE/CSaveData.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace navarel;

constexpr int Width = 160;
constexpr int Height = 120;

// A mono 16-bit 48 kHz WAV file of one constant sample value.
void WriteTone(const std::filesystem::path& path, std::int16_t value, std::uint32_t samples)
{
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(48000);
    put32(96000);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(static_cast<std::uint16_t>(value));
}

class CSavedScene {
public:
    CSavedScene()
    {
        const std::filesystem::path data(NAVAREL_TEST_DATA);
        std::filesystem::create_directories(m_folder / "save");
        for (const char* name : {"bg.png", "ring.png"})
            std::filesystem::copy_file(data / "ENGINE" / "layers" / name, m_folder / name);
        for (const char* name : {"NavarelText_16.rft", "NavarelText_8.rft"})
            std::filesystem::copy_file(data / "TEXT" / name, m_folder / name);
        WriteTone(m_folder / "music.wav", 8000, 48000);
        WriteTone(m_folder / "effect.wav", 3000, 24000);
        std::string main =
            "[lyc id=0 file=bg][lyc id=r file=ring left=10 top=40][lytween id=r param=left from=10 to=90 time=0]"
            "[lyc id=s file=ring left=60 top=10][flip]\n"
            "[splay file=music][sfade time=0 gain=500][seplay id=loop file=effect loop=1]\n"
            "[backlog allow=1]\n"
            "[font face=NavarelText rubyface=NavarelText size=16 rubysize=8 left=4 top=4 width=152 height=112]\n";
        for (int page = 0; page < 20; ++page)
            main += "春の[ruby text=かぜ]風[/ruby]が[ruby text=ふ]吹[/ruby]く。[rp]\n";
        main += "[call label=sub]\n[exit]\n*sub\n[scene arg=5]\n[return]\n";
        std::ofstream(m_folder / "main.iet", std::ios::binary) << ConvertFromUtf8(Charset::ShiftJis, main);
        std::ofstream(m_folder / "macro.iet", std::ios::binary) << ConvertFromUtf8(Charset::ShiftJis,
            "*scene\n[font color=0xFF0000]今日は[font color=0x00FF00][ruby text=い]良[/ruby][/font]い日だ。\n"
            "[lyc id=staged file=ring left=100 top=70][stop]\n");

        m_game.emplace(CBenchGame::CSettings {.gameFolder = m_folder,
                           .saveFolder = m_folder / "save",
                           .charset = "Shift_JIS",
                           .values = {{"ini.SurfaceCacheSize", 64 << 20}}},
            m_keys);
        if (!m_game->IsReady())
            return;
        CNavarel& engine = m_game->Engine();
        for (std::uint32_t frame = 1; frame < 10 && engine.GetState() != CNavarel::WaitState::Stopped; ++frame)
            engine.Update(frame * 17);
        m_ready = engine.GetState() == CNavarel::WaitState::Stopped && engine.GetCallDepth() == 2;
    }
    ~CSavedScene()
    {
        m_game.reset();
        std::filesystem::remove_all(m_folder);
    }
    CSavedScene(const CSavedScene&) = delete;
    CSavedScene& operator=(const CSavedScene&) = delete;

    bool IsReady() const { return m_ready; }
    CSaveData& SaveData() { return m_game->Engine().GetSaveData(); }

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-save-" + std::to_string(std::random_device {}()));
    platform::CIdleInputDevice m_keys {{Width, Height}};
    std::optional<CBenchGame> m_game;
    bool m_ready = false;
};

void BM_MakeSlot(benchmark::State& state)
{
    CSavedScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the scene did not start");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> slot = scene.SaveData().MakeSlotFile(CSlotRecord::Backlog::With);
        bytes = slot.size();
        benchmark::DoNotOptimize(slot.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveSlotToDisk(benchmark::State& state)
{
    CSavedScene scene;
    if (!scene.IsReady()) {
        state.SkipWithError("the scene did not start");
        return;
    }
    for (auto _ : state) {
        if (scene.SaveData().SaveSlot("bench.dat", CSlotRecord::Backlog::With))
            state.SkipWithError("the slot could not be written");
    }
}

void BM_LoadSlot(benchmark::State& state)
{
    CSavedScene scene;
    if (!scene.IsReady() || scene.SaveData().SaveSlot("bench.dat", CSlotRecord::Backlog::With)) {
        state.SkipWithError("the scene did not start");
        return;
    }
    // The first load puts every image of the scene into the surface cache.
    if (scene.SaveData().ReadFile("bench.dat"))
        state.SkipWithError("the slot did not load");
    for (auto _ : state) {
        if (scene.SaveData().ReadFile("bench.dat"))
            state.SkipWithError("the slot did not load");
    }
}

}  // namespace

BENCHMARK(BM_MakeSlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSlotToDisk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
