// The cost of playing a 1280x720, 30 frames per second H.264 video with AAC
// sound: demuxing, decoding and converting every picture to the surface
// format and the sound to the output's format, as the player's worker does.
// The video is made by Debian's ffmpeg program when the benchmark starts.
// "pictures/s" is the CPU rate; 30 divided by it is the share of one core
// that playing in real time takes.
#include "PLATFORM/CMemoryVideoInput.h"
#include "PLATFORM/IVideoDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace navarel::platform;

const std::vector<std::uint8_t>& Video720p()
{
    static const std::vector<std::uint8_t> bytes = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "navarel_bench_720p30.mp4";
        const std::string command = "ffmpeg -y -v error -f lavfi -i testsrc2=s=1280x720:r=30:d=4 -f lavfi -i "
                                    "sine=frequency=440:duration=4 -c:v libx264 -preset medium -b:v 3M "
                                    "-pix_fmt yuv420p -c:a aac -b:a 128k -shortest '" +
            path.string() + "'";
        if (std::system(command.c_str()) != 0)
            return std::vector<std::uint8_t>();
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void DecodeAndConvert720p(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = Video720p();
    if (bytes.empty()) {
        state.SkipWithError("ffmpeg could not make the test video");
        return;
    }
    std::int64_t pictures = 0;
    CVideoPicture picture;
    std::vector<float> sound;
    for (auto _ : state) {
        std::unique_ptr<IVideoDecoder> decoder = CreateVideoDecoder();
        std::string error;
        if (decoder->Open(std::make_unique<CMemoryVideoInput>(bytes), 48000, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (;;) {
            sound.clear();
            const IVideoDecoder::Output output = decoder->DecodeNext(picture, sound, error);
            if (output == IVideoDecoder::Output::Picture)
                ++pictures;
            if (output == IVideoDecoder::Output::End || output == IVideoDecoder::Output::Error)
                break;
        }
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeAndConvert720p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
