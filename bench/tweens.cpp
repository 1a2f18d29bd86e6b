// One advance of the tween registry with 10,000 running tweens, as in a busy
// scene of text effects: each tween moves a display object along one of the
// easing curves and loops for ever, so none ends while measured.
#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/CTweenRegistry.h"
#include "DISPLAY/Easing.h"
#include "DISPLAY/TTween.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using navarel::CDisplayObject;
using navarel::CTweenRegistry;
using navarel::TTween;

void AdvanceRunningTweens(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CTweenRegistry registry;
    std::vector<CDisplayObject> objects(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CDisplayObject& object = objects[static_cast<std::size_t>(i)];
        auto tween = std::make_unique<TTween<int>>(
            [&object](int value) { object.SetLeft(value); }, 0, 640 + i % 100, 500 + i % 1000, i % 300);
        tween->SetEase(i % navarel::kEaseCount);
        tween->SetLoopCount(-1);
        registry.RegisterTween(std::move(tween));
    }
    std::uint32_t now = 1000;
    for (auto _ : state) {
        registry.UpdateTweens(now);
        now += 17;
    }
    if (registry.GetCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("a tween ended");
    }
    benchmark::DoNotOptimize(objects.front().GetLeft());
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(AdvanceRunningTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
