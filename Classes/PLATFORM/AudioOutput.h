#pragma once

#include "PLATFORM/IAudioConverter.h"
#include "PLATFORM/IAudioDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace navarel::platform {

// The largest number of frames a device asks for in one Render call.
constexpr int kMaxAudioBufferFrames = 2048;

// Opens the system's default audio output at its preferred rate, in stereo.
// Null when there is no usable device, with the reason in error.
std::unique_ptr<IAudioDevice> OpenSystemAudioDevice(std::string& error);

// Frees what the audio back end keeps for the calling thread. A thread of
// the caller's own that opened a device calls it before it ends.
void ReleaseThreadAudioState();

// A device that plays nothing but keeps time: every Poll renders, and drops,
// the frames that the clock (milliseconds) says have passed since Start.
std::unique_ptr<IAudioDevice> CreateSilentAudioDevice(int sampleRate, std::function<std::uint32_t()> clock = nullptr);

// Receives what a clocked device rendered: count frames of interleaved
// stereo, in order and without gaps.
using AudioFrameSink = std::function<void(const float* frames, int count)>;

// The silent device that hands every frame it renders to sink: on a virtual
// clock the frames of each Poll are the same every run, so a headless run
// can write what a player would hear.
std::unique_ptr<IAudioDevice> CreateClockedAudioDevice(
    int sampleRate, std::function<std::uint32_t()> clock, AudioFrameSink sink);

// A converter from the given PCM format to stereo float at targetRate; null
// when the format cannot be converted, with the reason in error.
std::unique_ptr<IAudioConverter> CreateAudioConverter(const CPcmFormat& source, int targetRate, std::string& error);

}  // namespace navarel::platform
