#pragma once

#include "PLATFORM/IAudioDevice.h"

#include <vector>

namespace navarel::platform {

// An audio device without hardware: the caller decides when time passes and
// receives what was rendered, so the same calls give the same samples every
// time. Poll does nothing.
class CVirtualAudioDevice : public IAudioDevice {
public:
    explicit CVirtualAudioDevice(int sampleRate, int bufferFrames = 1024);

    int GetSampleRate() const override { return m_sampleRate; }
    int GetBufferFrames() const override { return m_bufferFrames; }

    void Start(IAudioSource& source) override { m_source = &source; }
    void Stop() override { m_source = nullptr; }
    void Poll() override { }

    // Renders count frames into frames (interleaved stereo), in pieces of at
    // most the buffer size; silence when no source is started.
    void Render(float* frames, int count);
    // Renders count frames and drops them.
    void Skip(int count);

private:
    int m_sampleRate = 0;
    int m_bufferFrames = 0;
    IAudioSource* m_source = nullptr;
    std::vector<float> m_scratch;
};

}  // namespace navarel::platform
