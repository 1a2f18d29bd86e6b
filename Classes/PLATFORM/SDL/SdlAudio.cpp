// The SDL back end of the audio output: the system device and the format
// converter built on SDL's audio streams.
#include "PLATFORM/AudioOutput.h"
#include "PLATFORM/CCubicResampler.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace navarel::platform {

namespace {

// The buffer asked of the device: about 21 ms at 48 kHz.
constexpr int kRequestedBufferFrames = 1024;

class CSdlAudioDevice : public IAudioDevice {
public:
    CSdlAudioDevice() = default;
    CSdlAudioDevice(const CSdlAudioDevice&) = delete;
    CSdlAudioDevice& operator=(const CSdlAudioDevice&) = delete;
    ~CSdlAudioDevice() override
    {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
        }
        if (m_subsystemStarted) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    [[nodiscard]] bool Open(std::string& error)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio output: ") + SDL_GetError();
            return true;
        }
        m_subsystemStarted = true;
        SDL_AudioSpec wanted {};
        wanted.freq = 48000;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = kRequestedBufferFrames;
        wanted.callback = &CSdlAudioDevice::Callback;
        wanted.userdata = this;
        // The rate is the device's own, so the system resamples nothing; the
        // format and channels stay ours and SDL converts them when needed.
        SDL_AudioSpec obtained {};
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_device == 0) {
            error = std::string("no audio output: ") + SDL_GetError();
            return true;
        }
        m_sampleRate = obtained.freq;
        m_bufferFrames = std::min<int>(obtained.samples, kMaxAudioBufferFrames);
        if (obtained.samples > kMaxAudioBufferFrames) {
            // Never happens with the sizes SDL hands out for our request, but
            // the callback relies on the bound, so hold it.
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
            error = "no audio output: the device asks for too large buffers";
            return true;
        }
        return false;
    }

    int GetSampleRate() const override { return m_sampleRate; }
    int GetBufferFrames() const override { return m_bufferFrames; }

    void Start(IAudioSource& source) override
    {
        SDL_LockAudioDevice(m_device);
        m_source = &source;
        SDL_UnlockAudioDevice(m_device);
        SDL_PauseAudioDevice(m_device, 0);
    }
    void Stop() override
    {
        SDL_PauseAudioDevice(m_device, 1);
        SDL_LockAudioDevice(m_device);
        m_source = nullptr;
        SDL_UnlockAudioDevice(m_device);
    }
    void Poll() override { }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<CSdlAudioDevice*>(userdata);
        auto* frames = reinterpret_cast<float*>(stream);
        const int count = length / static_cast<int>(2 * sizeof(float));
        if (self->m_source != nullptr) {
            self->m_source->Render(frames, count);
        } else {
            std::fill_n(frames, count * 2, 0.0f);
        }
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
    int m_sampleRate = 0;
    int m_bufferFrames = 0;
    IAudioSource* m_source = nullptr;
};

// SDL's stream turns the decoder's samples into stereo float at their own
// rate; a cubic resampler then changes the rate, at a fraction of the cost of
// SDL's windowed-sinc filter, which would take most of a frame for a few
// dozen voices.
class CSdlAudioConverter : public IAudioConverter {
public:
    CSdlAudioConverter(SDL_AudioStream* stream, int sourceRate, int targetRate) : m_stream(stream)
    {
        if (sourceRate != targetRate) {
            m_resampler = std::make_unique<CCubicResampler>(sourceRate, targetRate);
        }
    }
    CSdlAudioConverter(const CSdlAudioConverter&) = delete;
    CSdlAudioConverter& operator=(const CSdlAudioConverter&) = delete;
    ~CSdlAudioConverter() override { SDL_FreeAudioStream(m_stream); }

    bool Put(const void* bytes, std::size_t count) override
    {
        if (count > static_cast<std::size_t>(SDL_MAX_SINT32) ||
            SDL_AudioStreamPut(m_stream, bytes, static_cast<int>(count)) != 0) {
            return true;
        }
        MoveToResampler();
        return false;
    }
    void Flush() override
    {
        SDL_AudioStreamFlush(m_stream);
        MoveToResampler();
        if (m_resampler != nullptr) {
            m_resampler->Flush();
        }
    }
    int GetAvailableFrames() const override
    {
        return m_resampler != nullptr ? m_resampler->GetAvailableFrames() : StreamFrames();
    }
    int Get(float* frames, int count) override
    {
        return m_resampler != nullptr ? m_resampler->Get(frames, count) : TakeFromStream(frames, count);
    }
    void Clear() override
    {
        SDL_AudioStreamClear(m_stream);
        if (m_resampler != nullptr) {
            m_resampler->Clear();
        }
    }

private:
    static constexpr int kFrameBytes = 2 * sizeof(float);

    int StreamFrames() const { return SDL_AudioStreamAvailable(m_stream) / kFrameBytes; }
    int TakeFromStream(float* frames, int count)
    {
        const int got = SDL_AudioStreamGet(m_stream, frames, count * kFrameBytes);
        return got < 0 ? 0 : got / kFrameBytes;
    }
    void MoveToResampler()
    {
        if (m_resampler == nullptr) {
            return;
        }
        m_scratch.resize(static_cast<std::size_t>(StreamFrames()) * 2);
        const int frames = TakeFromStream(m_scratch.data(), static_cast<int>(m_scratch.size() / 2));
        m_resampler->Put(m_scratch.data(), frames);
    }

    SDL_AudioStream* m_stream = nullptr;
    std::unique_ptr<CCubicResampler> m_resampler;
    std::vector<float> m_scratch;
};

}  // namespace

std::unique_ptr<IAudioDevice> OpenSystemAudioDevice(std::string& error)
{
    auto device = std::make_unique<CSdlAudioDevice>();
    if (device->Open(error)) {
        return nullptr;
    }
    return device;
}

void ReleaseThreadAudioState()
{
    // SDL keeps an error message for each thread that called it, freed by
    // itself only on the threads it made.
    SDL_TLSCleanup();
}

std::unique_ptr<IAudioConverter> CreateAudioConverter(const CPcmFormat& source, int targetRate, std::string& error)
{
    SDL_AudioFormat format = 0;
    switch (source.m_bitsPerSample) {
    case 8: format = AUDIO_U8; break;
    case 16: format = AUDIO_S16LSB; break;
    default: error = "unsupported sample size: " + std::to_string(source.m_bitsPerSample) + " bits"; return nullptr;
    }
    if (source.m_channels < 1 || source.m_channels > 2 || source.m_sampleRate <= 0 || targetRate <= 0) {
        error = "unsupported sound format: " + std::to_string(source.m_channels) + " channels at " +
            std::to_string(source.m_sampleRate) + " Hz";
        return nullptr;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(
        format, static_cast<Uint8>(source.m_channels), source.m_sampleRate, AUDIO_F32SYS, 2, source.m_sampleRate);
    if (stream == nullptr) {
        error = std::string("no sound converter: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<CSdlAudioConverter>(stream, source.m_sampleRate, targetRate);
}

}  // namespace navarel::platform
