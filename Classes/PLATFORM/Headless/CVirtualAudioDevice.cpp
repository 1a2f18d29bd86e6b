/*
 * Two audio devices without hardware: CVirtualAudioDevice renders its source only when Render or
 * Skip is called, and CSilentAudioDevice wraps one and, on each Poll, renders as many frames as
 * its clock says have played since Start, passing them to the sink when one is given.
 */
#include "PLATFORM/Headless/CVirtualAudioDevice.h"

#include "NavarelAssert.h"
#include "PLATFORM/AudioOutput.h"
#include "PLATFORM/Clock.h"

#include <algorithm>
#include <cstdint>

namespace navarel::platform {

CVirtualAudioDevice::CVirtualAudioDevice(int sampleRate, int bufferFrames)
    : m_sampleRate(sampleRate), m_bufferFrames(bufferFrames)
{
    // kMaxAudioBufferFrames bounds the piece a source is asked to render at once.
    NAVAREL_ASSERT(sampleRate > 0 && bufferFrames > 0 && bufferFrames <= kMaxAudioBufferFrames);
}

void CVirtualAudioDevice::Render(float* frames, int count)
{
    while (count > 0) {
        const int piece = std::min(count, m_bufferFrames);
        if (m_source != nullptr) {
            m_source->Render(frames, piece);
        } else {
            // Two floats per stereo frame.
            std::fill_n(frames, piece * 2, 0.0f);
        }
        frames += piece * 2;
        count -= piece;
    }
}

void CVirtualAudioDevice::Skip(int count)
{
    // Skip still calls the source, so its playback position advances as if the frames were heard.
    m_scratch.resize(static_cast<std::size_t>(m_bufferFrames) * 2);
    while (count > 0) {
        const int piece = std::min(count, m_bufferFrames);
        Render(m_scratch.data(), piece);
        count -= piece;
    }
}

namespace {

// Keeps the sources' time running without a sound card, and hands what it
// renders to the sink when there is one.
class CSilentAudioDevice : public IAudioDevice {
public:
    CSilentAudioDevice(int sampleRate, std::function<std::uint32_t()> clock, AudioFrameSink sink)
        : m_device(sampleRate), m_clock(clock ? std::move(clock) : GetMonotonicMilliseconds), m_sink(std::move(sink))
    {
    }

    int GetSampleRate() const override { return m_device.GetSampleRate(); }
    int GetBufferFrames() const override { return m_device.GetBufferFrames(); }
    void Start(IAudioSource& source) override
    {
        m_device.Start(source);
        // Counting restarts at Start so time before it is not rendered as a burst.
        m_last = m_clock();
        m_elapsed = 0;
        m_rendered = 0;
    }
    void Stop() override { m_device.Stop(); }
    void Poll() override
    {
        // Differences of the 32-bit clock stay right across its wrap.
        const std::uint32_t now = m_clock();
        // For example last 0xFFFFFFF0 and now 0x10 give 32 ms.
        m_elapsed += now - m_last;
        m_last = now;
        // Due frames come from the total elapsed time, not each poll's share, so fractions are not
        // lost: at 44100 Hz, ten polls 1 ms apart give 441 frames, not 440.
        const std::uint64_t due = m_elapsed * static_cast<std::uint64_t>(GetSampleRate()) / 1000;
        while (m_rendered < due) {
            const auto piece =
                static_cast<int>(std::min<std::uint64_t>(due - m_rendered, static_cast<std::uint64_t>(kPieceFrames)));
            m_scratch.resize(static_cast<std::size_t>(kPieceFrames) * 2);
            m_device.Render(m_scratch.data(), piece);
            if (m_sink) {
                m_sink(m_scratch.data(), piece);
            }
            m_rendered += static_cast<std::uint64_t>(piece);
        }
    }

private:
    // At most 16384 frames per step, which bounds the scratch buffer.
    static constexpr int kPieceFrames = 1 << 14;

    CVirtualAudioDevice m_device;
    std::function<std::uint32_t()> m_clock;
    AudioFrameSink m_sink;
    std::vector<float> m_scratch;
    std::uint32_t m_last = 0;
    // Milliseconds since Start, and the frames rendered in them.
    std::uint64_t m_elapsed = 0;
    std::uint64_t m_rendered = 0;
};

}  // namespace

std::unique_ptr<IAudioDevice> CreateSilentAudioDevice(int sampleRate, std::function<std::uint32_t()> clock)
{
    return std::make_unique<CSilentAudioDevice>(sampleRate, std::move(clock), nullptr);
}

std::unique_ptr<IAudioDevice> CreateClockedAudioDevice(
    int sampleRate, std::function<std::uint32_t()> clock, AudioFrameSink sink)
{
    return std::make_unique<CSilentAudioDevice>(sampleRate, std::move(clock), std::move(sink));
}

}  // namespace navarel::platform
