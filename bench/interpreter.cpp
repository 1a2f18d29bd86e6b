// Blocks the interpreter executes per second inside one frame's Update: a
// long generated scenario of branches, skipped loops, macro calls with "$"
// parameters and jumps, without waits and with the debug mode off, so the
// measure is block stepping, "$" evaluation, dispatch and the scans of the
// control-flow tags.
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "ENGINE/CNavarel.h"
#include "PLATFORM/CIdleInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"
#include "VARIABLE/CNavarelVariables.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace navarel;

// Blocks executed by one chunk of the generated scenario: if, the debugprint
// of its true branch, elseif (skips to after /if), loop (skips to after
// /loop), the macro tag, the macro's label, if, /if and return, jump, and
// the label jumped to.
constexpr int BlocksPerChunk = 11;
constexpr int ChunkCount = 20000;

std::string GenerateScenario()
{
    std::string text;
    for (int chunk = 0; chunk < ChunkCount; ++chunk) {
        const std::string label = "l" + std::to_string(chunk);
        text += "[if estimate=\"$t.n == 1\"]\n"
                "[debugprint data=\"$'value ' + t.n\"]\n"
                "[elseif estimate=1]\n"
                "[debugprint data=never]\n"
                "[/if]\n"
                "[loop estimate=\"$t.n - 1\"]\n"
                "[debugprint data=never]\n"
                "[/loop]\n"
                "[mac v=\"$t.n + " +
            std::to_string(chunk) +
            "\"]\n"
            "[jump label=" +
            label +
            "]\n"
            "[debugprint data=never]\n"
            "*" +
            label + "\n";
    }
    text += "[stop]\n";
    return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void BM_UpdateBlocksPerSecond(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-interpreter-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    WriteFile(folder / "main.iet", GenerateScenario());
    WriteFile(folder / "macro.iet", "*mac\n[if estimate=$v][/if]\n[return]\n");

    CDynamicVariables& configuration = CDynamicVariables::GetInstance();
    configuration.Set("ini.Boot", "main.iet");
    configuration.Set("ini.Charset", "UTF-8");
    configuration.Set("ini.DebugMode", 0);
    configuration.Set("SaveDataPath", (folder / "save").string());
    {
        std::string error;
        const std::unique_ptr<platform::IPlatform> platform =
            platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        CGameWindow window(*platform);
        platform::CIdleInputDevice device {{800, 600}};
        CInput input(device);
        CNavarel engine(window, input, ReadSystemSettings(CDynamicVariables::GetInstance()));
        if (window.Create(CWindow::Centred, CWindow::Centred, 800, 600, 1, "NavarelBench", "",
                platform::style::FixedFrame, 1, nullptr)) {
            state.SkipWithError("no headless window");
        } else if (engine.Boot()) {
            state.SkipWithError("the scenario did not load");
        } else {
            engine.GetVariables().SetInt("t.n", 1);
            std::uint32_t now = 1000;
            for (auto _ : state) {
                // A frame steps for a limited time, so a long scenario takes
                // several frames.
                engine.Jump("main.iet", "");
                do
                    engine.Update(now += 17);
                while (engine.GetState() == CNavarel::WaitState::Running);
            }
            if (engine.GetState() != CNavarel::WaitState::Stopped || engine.GetCallDepth() != 0)
                state.SkipWithError("the scenario did not run to its end");
            state.counters["blocks/s"] =
                benchmark::Counter(static_cast<double>(state.iterations()) * (ChunkCount * BlocksPerChunk + 1),
                    benchmark::Counter::kIsRate);
        }
    }
    CDynamicVariables::DeleteInstance();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_UpdateBlocksPerSecond)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
