// Scenario parsing speed: a generated 10 MiB Shift_JIS scenario of narration
// lines, tags with quoted and unquoted parameters, comments, labels, line
// tags and blank lines, parsed into blocks the way the loader does once the
// file is in memory.
//
// The blocks of one iteration take some 25 MB in three allocations sized
// from the scenario length. glibc maps them afresh for the first parse only:
// freeing them raises its mapping threshold, so later parses reuse the same
// memory. To see the first parse's cost (fresh pages, costly on a virtual
// machine) on every iteration, pin the threshold:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072
#include "FILE/CIni.h"
#include "SCRIPT/CNavarelParser.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using navarel::Charset;

constexpr std::size_t ScenarioBytes = 10u << 20;

// Shift_JIS words; several hold trail bytes 0x5C, 0x5B, 0x5D and 0x40.
constexpr std::array<const char*, 14> Words {
    "\x95\x5C\x8E\xA6",  // 表示
    "\x83\x5C\x83\x74\x83\x67",  // ソフト
    "\x94\x5C\x97\xCD",  // 能力
    "\x83\x66\x81\x5B\x83\x5E",  // データ
    "\x93\x5D\x91\x97",  // 転送
    "\x8B\x40\x94\x5C",  // 機能
    "\x97\x5C\x92\xE8\x95\x5C",  // 予定表
    "\x8A\x77\x8D\x5A",  // 学校
    "\x8D\xA1\x93\xFA",  // 今日
    "\x8E\x84",  // 私
    "\x82\xCC",  // の
    "\x82\xF0",  // を
    "\x82\xCD",  // は
    "\x82\xAA",  // が
};

constexpr std::array<const char*, 6> Tags {
    "[image layer=bg file=\"bg\\school_day\" alpha=255 left=0 top=0]\n",
    "[wait time=500]\n",
    "[trans rule=\"rule01\" time=800 ; fade in\n]\n",
    "[playbgm file=\"bgm\\theme01\" loop=1 volume=800]\n",
    "[text layer=message0 x=40 y=420]\n",
    "[var name=f.count exp=\"f.count+1\"]\n",
};

class Random {
public:
    std::uint32_t Next(std::uint32_t bound)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33) % bound;
    }

private:
    std::uint64_t m_state = 0x5eed;
};

void AppendSentence(std::string& out, Random& random)
{
    const std::uint32_t count = 4 + random.Next(10);
    for (std::uint32_t i = 0; i < count; ++i)
        out += Words[random.Next(Words.size())];
}

const std::string& Scenario()
{
    static const std::string scenario = [] {
        std::string out = "[&scpsupport mode=add char=\x81\x42 command=@]\n"  // 。
                          "[&scpsupport mode=add char=\x81\x76 command=@]\n";  // 」
        Random random;
        int label = 0;
        while (out.size() < ScenarioBytes) {
            const std::uint32_t kind = random.Next(100);
            if (kind < 55) {
                const bool quoted = random.Next(3) == 0;
                if (quoted)
                    out += "\x81\x75";  // 「
                AppendSentence(out, random);
                out += quoted ? "\x81\x76\n" : "\x81\x42\n";
            } else if (kind < 70) {
                out += Tags[random.Next(Tags.size())];
            } else if (kind < 75) {
                out += random.Next(2) != 0 ? "; " : "// ";
                AppendSentence(out, random);
                out += '\n';
            } else if (kind < 80) {
                out += "*label" + std::to_string(label++) + "\n";
            } else if (kind < 90) {
                out += "chara ";
                AppendSentence(out, random);
                out += ",smile,left\n";
            } else if (kind < 95) {
                AppendSentence(out, random);
                out += "[r]";
                AppendSentence(out, random);
                out += "[l]@\n";
            } else {
                out += '\n';
            }
        }
        return out;
    }();
    return scenario;
}

void ParseShiftJisScenario(benchmark::State& state)
{
    auto tagSettings = std::make_shared<navarel::CIni>(Charset::ShiftJis);
    tagSettings->Parse("[chara]\n0=name\n1=face\n2=pos\n");
    const std::string& scenario = Scenario();
    std::size_t blocks = 0;
    for (auto _ : state) {
        navarel::CNavarelParser parser(tagSettings);
        parser.Init(scenario, Charset::ShiftJis);
        parser.Parse();
        blocks = parser.GetBlocks().size();
        benchmark::DoNotOptimize(blocks);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scenario.size()));
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(ParseShiftJisScenario)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
