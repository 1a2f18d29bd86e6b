// Sound costs: one second of a 32-voice mix of 44.1 kHz stereo sounds into a
// 48 kHz output (decoding, conversion and the audio callback together, and
// the callback alone), Ogg Vorbis decoding speed, and starting an effect
// from a six-second Ogg file.
#include "FILE/CPackFile.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"
#include "SOUND/CSoundLoaders.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/ISound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace navarel;

constexpr int kOutputRate = 48000;
constexpr int kVideoFrames = 60;
constexpr int kFrameSamples = kOutputRate / kVideoFrames;
constexpr int kVoices = 32;
// Six seconds of 48 kHz stereo: 294128 sample frames.
constexpr const char* kLongOgg = "alarm-clock-elapsed.ogg";
constexpr double kLongOggSeconds = 294128.0 / 48000.0;

void Put16(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>(value >> (8 * i));
    }
}

// Ten seconds of a 44.1 kHz stereo sine as a WAVE file.
std::string ToneWave()
{
    const int rate = 44100;
    const int frames = rate * 10;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 0.0627));
        Put16(data, static_cast<std::uint16_t>(sample), 2);
        Put16(data, static_cast<std::uint16_t>(sample), 2);
    }
    std::string wave = "RIFF";
    Put16(wave, static_cast<std::uint32_t>(36 + data.size()), 4);
    wave += "WAVEfmt ";
    Put16(wave, 16, 4);
    Put16(wave, 1, 2);
    Put16(wave, 2, 2);
    Put16(wave, rate, 4);
    Put16(wave, rate * 4, 4);
    Put16(wave, 4, 2);
    Put16(wave, 16, 2);
    wave += "data";
    Put16(wave, static_cast<std::uint32_t>(data.size()), 4);
    return wave + data;
}

// A game folder holding the tone and the long Ogg file, made current.
void GameFolder()
{
    static const bool made = [] {
        const auto path = std::filesystem::temp_directory_path() / "navarel-bench-sound";
        std::filesystem::create_directories(path);
        std::ofstream(path / "tone.wav", std::ios::binary) << ToneWave();
        std::filesystem::copy_file(std::filesystem::path(NAVAREL_TEST_DATA) / "SOUND" / kLongOgg, path / kLongOgg,
            std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(path);
        CPackFile::ClearCache();
        return true;
    }();
    static_cast<void>(made);
}

struct CMix {
    CMix()
    {
        GameFolder();
        auto device = std::make_unique<platform::CVirtualAudioDevice>(kOutputRate, 1024);
        m_device = device.get();
        m_output = std::make_unique<CSoundOutput>(std::move(device));
        m_effects = std::make_unique<CSoundManager>(*m_output, *m_loaders);
    }
    ~CMix() { m_effects.reset(); }

    std::unique_ptr<CSoundLoaders> m_loaders = CreateStandardSoundLoaders(std::make_shared<CNavarelPackFileFactory>());
    platform::CVirtualAudioDevice* m_device = nullptr;
    std::unique_ptr<CSoundOutput> m_output;
    std::unique_ptr<CSoundManager> m_effects;
    std::vector<float> m_out = std::vector<float>(kFrameSamples * 2);
};

void StartVoices(CMix& mix, bool whole)
{
    for (int i = 0; i < kVoices; ++i) {
        if (mix.m_effects->Play("tone", whole, true, 700) == 0) {
            std::abort();
        }
    }
}

void RunOneSecond(CMix& mix)
{
    for (int frame = 0; frame < kVideoFrames; ++frame) {
        mix.m_output->Update();
        mix.m_effects->Update();
        mix.m_device->Render(mix.m_out.data(), kFrameSamples);
    }
}

// One second of output, each video frame: refill every voice, then render.
// Streamed voices first fill their two five-second halves, so the timing
// starts after that, where each second decodes one second per voice.
void BM_Mix32VoicesOneSecond(benchmark::State& state)
{
    CMix mix;
    StartVoices(mix, state.range(0) != 0);
    RunOneSecond(mix);
    for (auto _ : state) {
        RunOneSecond(mix);
        benchmark::DoNotOptimize(mix.m_out.data());
    }
    state.SetLabel(state.range(0) != 0 ? "whole" : "streamed");
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The audio callback's share of the same second.
void BM_Mix32VoicesCallbackOnly(benchmark::State& state)
{
    CMix mix;
    StartVoices(mix, true);
    for (auto _ : state) {
        for (int frame = 0; frame < kVideoFrames; ++frame) {
            state.PauseTiming();
            mix.m_output->Update();
            mix.m_effects->Update();
            state.ResumeTiming();
            mix.m_device->Render(mix.m_out.data(), kFrameSamples);
        }
        benchmark::DoNotOptimize(mix.m_out.data());
    }
}
BENCHMARK(BM_Mix32VoicesCallbackOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeOgg(benchmark::State& state)
{
    GameFolder();
    std::unique_ptr<CSoundLoaders> loaders = CreateStandardSoundLoaders(std::make_shared<CNavarelPackFileFactory>());
    std::unique_ptr<ISound> sound;
    if (loaders->LoadFile(sound, kLongOgg)) {
        std::abort();
    }
    std::vector<std::uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        sound->Rewind();
        while (sound->Read(buffer.data(), static_cast<std::int32_t>(buffer.size())) > 0) { }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(kLongOggSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOgg)->Unit(benchmark::kMillisecond);

// Play of an effect: finding and reading the file, opening the decoder and
// decoding what the first frames need; and its first frame's Update.
void BM_StartEffectFromOgg(benchmark::State& state)
{
    CMix mix;
    for (auto _ : state) {
        const std::int32_t key = mix.m_effects->Play(kLongOgg, true, false, 1000);
        if (key == 0) {
            std::abort();
        }
        if (state.range(0) != 0) {
            mix.m_effects->Update();
        }
        state.PauseTiming();
        mix.m_effects->Remove(key);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "Play and first Update" : "Play");
}
BENCHMARK(BM_StartEffectFromOgg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
