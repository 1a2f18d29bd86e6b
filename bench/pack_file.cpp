// Pack archive costs: looking a name up in a large loaded archive, a lookup
// answered by the missing-name list, and streaming a large entry compared
// with reading the same bytes with plain fread.
#include "FILE/CPackFile.h"
#include "pack/CPackArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using navarel::CNavarelPackFile;
using navarel::CPackArchiveWriter;
using navarel::CPackFile;

// StreamBytes is 64 << 20 = 67,108,864 bytes (64 MiB) and ReadPiece is 64 KiB, so one stream takes
// 1024 full reads.
constexpr int EntryCount = 100000;
constexpr std::size_t StreamBytes = 64u << 20;
constexpr std::size_t ReadPiece = 64u << 10;

// Spreads entries over 100 folders with backslash separators; for example, i = 12345 gives
// image\chara45\face12345.png. Every i gives a distinct name.
std::string EntryName(int i)
{
    return "image\\chara" + std::to_string(i % 100) + "\\face" + std::to_string(i) + ".png";
}

// A game folder with a 100,000-entry root.pfs and a 64 MiB loose file.
const std::filesystem::path& GameFolder()
{
    // A function-local static, built once per process, so the archive and loose file are written
    // once and shared by every benchmark.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "navarel-bench-pack";
        std::filesystem::create_directories(path);
        CPackArchiveWriter writer;
        for (int i = 0; i < EntryCount; ++i)
            writer.AddData(EntryName(i), "x");
        writer.AddData("movie.bin", std::string(StreamBytes, 'm'));
        // Write answers true on failure; no benchmark can run without the archive, so the process
        // stops.
        if (writer.Write(path / "root.pfs", CPackArchiveWriter::Format::Pf2))
            std::abort();
        std::FILE* loose = std::fopen((path / "plain.bin").c_str(), "wb");
        const std::string bytes(StreamBytes, 'm');
        std::fwrite(bytes.data(), 1, bytes.size(), loose);
        std::fclose(loose);
        // The relative name root.pfs only resolves from inside the folder, and the default archive
        // lets Open find entries by bare name.
        std::filesystem::current_path(path);
        CPackFile::SetDefaultArchivePath("root.pfs");
        // Lists the archive once here, during setup, so whatever that first read costs falls
        // outside the timed loops.
        CNavarelPackFile warm;
        std::vector<std::string> names;
        warm.ListEntries("root.pfs", names);
        return path;
    }();
    return folder;
}

void BM_FindEntryIn100kArchive(benchmark::State& state)
{
    GameFolder();
    std::vector<std::string> names;
    // 7919 shares no factor with 100000, so the 1024 indices differ; for example, i = 2 gives
    // 15838. With 1024 a power of two, next++ & 1023 cycles through them without a modulo.
    for (int i = 0; i < 1024; ++i)
        names.push_back(EntryName((i * 7919) % EntryCount));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CPackFile::FindEntry("root.pfs", names[next++ & 1023]));
    }
}
BENCHMARK(BM_FindEntryIn100kArchive);

void BM_OpenArchivedEntry(benchmark::State& state)
{
    GameFolder();
    CNavarelPackFile file;
    int i = 0;
    for (auto _ : state) {
        // The name is built inside the timed loop, so its formatting is part of each measured
        // Open.
        benchmark::DoNotOptimize(file.Open(EntryName((i++ * 7919) % EntryCount)));
    }
}
BENCHMARK(BM_OpenArchivedEntry);

void BM_OpenMissingName(benchmark::State& state)
{
    GameFolder();
    CNavarelPackFile file;
    // This first, untimed Open puts the name on the missing-name list, so every timed Open is
    // answered from it.
    file.Open("image\\nothing\\here.png");
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.Open("image\\nothing\\here.png"));
    }
}
BENCHMARK(BM_OpenMissingName);

void BM_StreamEntry64MiB(benchmark::State& state)
{
    GameFolder();
    std::vector<char> buffer(ReadPiece);
    for (auto _ : state) {
        // Construction and Open happen inside the loop, so each iteration also pays for opening;
        // Read returning 0 ends the stream.
        CNavarelPackFile file;
        file.Open("movie.bin");
        std::size_t total = 0;
        while (const std::size_t count = file.Read(buffer.data(), buffer.size()))
            total += count;
        benchmark::DoNotOptimize(total);
    }
    // Lets the library report throughput as iterations times 64 MiB over the measured time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamBytes));
}
BENCHMARK(BM_StreamEntry64MiB)->Unit(benchmark::kMillisecond);

void BM_PlainFread64MiB(benchmark::State& state)
{
    const auto path = GameFolder() / "plain.bin";
    std::vector<char> buffer(ReadPiece);
    for (auto _ : state) {
        // Opens and closes inside the loop, as the pack benchmark does, so the two figures compare
        // like with like.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t total = 0;
        while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file))
            total += count;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamBytes));
}
BENCHMARK(BM_PlainFread64MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
