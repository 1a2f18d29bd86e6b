// The Lua bridge's two hot paths: a "calllua" of a trivial function executed
// by the interpreter, and the engine object's "tag" method called from Lua on
// a tag that does nothing. The debug mode is off.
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
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace navarel;

// Tags the Lua function "tags" runs per call.
constexpr int TagsPerCall = 1000;

// The scenario for every benchmark here: check sets t.ok to 1, while tags and tableTags each call
// e:tag 1000 times, a count that TagsPerCall has to match, or the tags/s counter below is wrong.
constexpr const char* Scenario = "[lua]\n"
                                 "function trivial(e) end\n"
                                 "function check(e) e:tag({'var', name = 't.ok', data = 1}) end\n"
                                 "function tags(e) for i = 1, 1000 do e:tag('/if') end end\n"
                                 "function tableTags(e) for i = 1, 1000 do e:tag({'/if', time = 5}) end end\n"
                                 "[/lua]\n"
                                 "[stop]\n";

// Runs body with a booted headless engine whose scenario defines the
// functions above.
void WithEngine(benchmark::State& state, const std::function<void(CNavarel&)>& body)
{
    // The folder is named after the process id; each WithEngine call creates it, writes the
    // scenario and removes it again at the end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("navarel-bench-lua-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The working directory is saved here and restored before the folder is removed.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // The temporary stream is flushed and closed at the end of this statement, so main.iet is
    // complete before the engine boots.
    std::ofstream(folder / "main.iet", std::ios::binary) << Scenario;

    // These settings go into the singleton that ReadSystemSettings reads when the engine is built,
    // so they must be set first; DeleteInstance below clears them for the next benchmark.
    CDynamicVariables& configuration = CDynamicVariables::GetInstance();
    configuration.Set("ini.Boot", "main.iet");
    configuration.Set("ini.Charset", "UTF-8");
    configuration.Set("ini.DebugMode", 0);
    configuration.Set("GameDataPath", folder.string());
    configuration.Set("SaveDataPath", (folder / "save").string());
    {
        std::string error;
        const std::unique_ptr<platform::IPlatform> platform =
            platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        CGameWindow window(*platform);
        platform::CIdleInputDevice device {{800, 600}};
        CInput input(device);
        if (window.Create(CWindow::Centred, CWindow::Centred, 800, 600, 1, "NavarelBench", "",
                platform::style::FixedFrame, 1, nullptr)) {
            state.SkipWithError("no headless window");
        } else {
            CNavarel engine(window, input, ReadSystemSettings(CDynamicVariables::GetInstance()));
            // The functions are measured only once they are known to run.
            const CScriptBlock check(CScriptBlock::Type::Tag, 1, "calllua", {{"function", "check"}});
            // Boot and window.Create report failure by returning true. The if-with-initializer
            // runs check once before reading t.ok, so body runs only when the scenario loaded and
            // Lua really set the variable.
            if (engine.Boot())
                state.SkipWithError("the scenario did not load");
            else if (engine.ExecuteBlock(check, CNavarel::Restoring::No); engine.GetVariables().GetInt("t.ok") != 1)
                state.SkipWithError("the Lua functions did not run");
            else
                body(engine);
        }
    }
    CDynamicVariables::DeleteInstance();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

void BM_CallLuaTrivialFunction(benchmark::State& state)
{
    WithEngine(state, [&state](CNavarel& engine) {
        const CScriptBlock block(CScriptBlock::Type::Tag, 1, "calllua", {{"function", "trivial"}});
        // DoNotOptimize keeps the result of each call, so the call cannot be dropped from the
        // timed loop.
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.ExecuteBlock(block, CNavarel::Restoring::No));
        // kIsRate divides the iteration count by the measured time, so this counter is calls per
        // second.
        state.counters["calls/s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    });
}

void RunTagLoop(benchmark::State& state, const char* function)
{
    WithEngine(state, [&state, function](CNavarel& engine) {
        const CScriptBlock block(CScriptBlock::Type::Tag, 1, "calllua", {{"function", function}});
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.ExecuteBlock(block, CNavarel::Restoring::No));
        // Each call runs TagsPerCall tags: for example, 500 iterations in 0.25 s give 500 * 1000 /
        // 0.25 = 2,000,000 tags/s.
        state.counters["tags/s"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * TagsPerCall, benchmark::Counter::kIsRate);
    });
}

void BM_TagMethodWithAName(benchmark::State& state)
{
    RunTagLoop(state, "tags");
}

void BM_TagMethodWithATable(benchmark::State& state)
{
    // The same loop as tags, but each tag is given as a table with a time field instead of a bare
    // name.
    RunTagLoop(state, "tableTags");
}

}  // namespace

// Without a unit the library reports this one in nanoseconds.
BENCHMARK(BM_CallLuaTrivialFunction);
BENCHMARK(BM_TagMethodWithAName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagMethodWithATable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
