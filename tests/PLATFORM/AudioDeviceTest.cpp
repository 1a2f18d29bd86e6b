/*
 * Checks four audio devices against a source that writes each frame's running index into the left
 * channel and its negation into the right. The system device renders on its own thread, so that
 * test waits with a deadline and reads atomic counters. The virtual, silent and clocked devices
 * are driven by direct Render, Skip or Poll calls, the last two with a fake millisecond clock, so
 * their frame counts can be checked exactly.
 */
#include "PLATFORM/AudioOutput.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace navarel::platform {
namespace {

// Counts the frames asked of it and answers each with its running count.
class CCountingSource : public IAudioSource {
public:
    // frames is interleaved stereo: frame i fills slots 2i and 2i+1, so the buffer must hold 2 ×
    // count floats.
    void Render(float* frames, int count) override
    {
        for (int i = 0; i < count; ++i) {
            frames[i * 2] = static_cast<float>(m_frames + i);
            frames[i * 2 + 1] = -static_cast<float>(m_frames + i);
        }
        m_largestRequest = std::max(m_largestRequest.load(), count);
        m_frames += count;
    }

    // Atomic because the system device calls Render from its own thread while the test reads these
    // counters.
    std::atomic<int> m_frames {0};
    std::atomic<int> m_largestRequest {0};
};

TEST(AudioDevice, TheSystemDeviceCallsTheSourceInBoundedPiecesUntilStopped)
{
    // SDL's driver that plays nothing still runs the device thread.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<IAudioDevice> device = OpenSystemAudioDevice(error);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(device, nullptr) << error;
    EXPECT_GT(device->GetSampleRate(), 0);
    EXPECT_GT(device->GetBufferFrames(), 0);
    EXPECT_LE(device->GetBufferFrames(), kMaxAudioBufferFrames);
    CCountingSource source;
    device->Start(source);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for at least two buffers' worth of frames, and gives up after five seconds so that a
    // device that never renders fails instead of hanging.
    while (source.m_frames < device->GetBufferFrames() * 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    device->Stop();
    const int rendered = source.m_frames;
    EXPECT_GE(rendered, device->GetBufferFrames() * 2);
    EXPECT_LE(source.m_largestRequest, device->GetBufferFrames());
    // During 100 ms after Stop, no further Render call may come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(source.m_frames, rendered) << "no Render after Stop";
}

TEST(AudioDevice, TheVirtualDeviceRendersExactlyWhatIsAskedInBufferSizedPieces)
{
    CVirtualAudioDevice device(44100, 256);
    std::vector<float> out(1000 * 2, 7.0f);
    // Before Start there is no source, so the output is overwritten with silence.
    device.Render(out.data(), 1000);
    EXPECT_EQ(out[0], 0.0f) << "silence without a source";
    CCountingSource source;
    device.Start(source);
    device.Render(out.data(), 1000);
    // Skip also asks the source for frames: 1000 + 500 = 1500, and no single request exceeds the
    // 256-frame buffer.
    device.Skip(500);
    EXPECT_EQ(source.m_frames, 1500);
    EXPECT_EQ(source.m_largestRequest, 256);
    // The first frame rendered after Start is 0, so frame 999 holds 999 and -999.
    EXPECT_EQ(out[999 * 2], 999.0f);
    EXPECT_EQ(out[999 * 2 + 1], -999.0f);
}

TEST(AudioDevice, TheSilentDeviceRendersTheTimeItsClockSaysHasPassed)
{
    // The millisecond clock starts just before it wraps.
    std::uint32_t now = 0xFFFFFFFFu - 4;
    std::unique_ptr<IAudioDevice> device = CreateSilentAudioDevice(48000, [&now] { return now; });
    CCountingSource source;
    device->Start(source);
    device->Poll();
    EXPECT_EQ(source.m_frames, 0);
    // Adding 10 wraps the clock past zero, yet the device must still count 10 ms, which is 10 × 48
    // = 480 frames.
    now += 10;
    device->Poll();
    EXPECT_EQ(source.m_frames, 480);
    // 1005 ms at 48 frames per ms gives 48240 more frames.
    now += 1005;
    device->Poll();
    EXPECT_EQ(source.m_frames, 480 + 48240);
    device->Stop();
    // Time passing after Stop renders nothing.
    now += 100;
    device->Poll();
    EXPECT_EQ(source.m_frames, 480 + 48240);
}

TEST(AudioDevice, TheClockedDeviceHandsEveryRenderedFrameToItsSinkInOrder)
{
    std::uint32_t now = 100;
    std::vector<float> received;
    std::unique_ptr<IAudioDevice> device = CreateClockedAudioDevice(
        48000, [&now] { return now; },
        [&received](const float* frames, int count) { received.insert(received.end(), frames, frames + count * 2); });
    CCountingSource source;
    device->Start(source);
    for (const std::uint32_t step : {17u, 16u, 1000u}) {
        now += step;
        device->Poll();
    }
    // 17 + 16 + 1000 = 1033 ms at 48 frames per ms, with two floats per frame.
    ASSERT_EQ(received.size(), std::size_t {1033 * 48 * 2});
    for (std::size_t frame = 0; frame < received.size() / 2; ++frame) {
        // Frame numbers must run on without a gap across the three polls, so no frame is lost or
        // repeated between them.
        ASSERT_EQ(received[frame * 2], static_cast<float>(frame)) << "frame " << frame;
        ASSERT_EQ(received[frame * 2 + 1], -static_cast<float>(frame)) << "frame " << frame;
    }
}

}  // namespace
}  // namespace navarel::platform
