// Expression evaluation as the interpreter does it for conditions and "$"
// parameters: the text is scanned and reduced anew each time, over a store
// of 1,000 variables with a local scope open.
#include "VARIABLE/CNavarelVariables.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using navarel::CNavarelVariables;

constexpr int VariableCount = 1000;

void FillStore(CNavarelVariables& variables)
{
    variables.AddQuoteCharacter('\'');
    for (int i = 0; i < VariableCount - 4; ++i)
        variables.SetInt("f.flag" + std::to_string(i), i);
    variables.SetInt("f.count", 5);
    variables.SetString("f.name", "alice");
    variables.SetInt("f.i", 7);
    variables.SetInt("f.a7", 21);
    variables.PushScope().SetString("p", "1");
}

void Evaluate(benchmark::State& state, const char* expression, const char* expected)
{
    CNavarelVariables variables;
    FillStore(variables);
    if (variables.EvaluateToString(expression) != expected) {
        state.SkipWithError("unexpected result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(variables.EvaluateToString(expression));
    state.SetItemsProcessed(state.iterations());
}

void BM_Condition(benchmark::State& state)
{
    Evaluate(state, "f.count + 1 > 3 && f.name == 'alice'", "1");
}

void BM_BuiltName(benchmark::State& state)
{
    Evaluate(state, "f.a(f.i) * 2 - 1", "41");
}

void BM_Concatenation(benchmark::State& state)
{
    Evaluate(state, "'chara' + f.flag500 + '.png'", "chara500.png");
}

void BM_Variable(benchmark::State& state)
{
    Evaluate(state, "f.flag995", "995");
}

BENCHMARK(BM_Condition);
BENCHMARK(BM_BuiltName);
BENCHMARK(BM_Concatenation);
BENCHMARK(BM_Variable);

}  // namespace

BENCHMARK_MAIN();
