#pragma once

#include "EngineTestSupport.h"

#include "DISPLAY/CTweenRegistry.h"
#include "ENGINE/CSoundTags.h"
#include "PLATFORM/Headless/CVirtualAudioDevice.h"
#include "SOUND/CSoundManager.h"
#include "SOUND/CSoundOutput.h"
#include "SOUND/Volume.h"
#include "support/WaveFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace navarel::test {

// An engine whose sound plays on a virtual output the test listens to. Each
// frame goes as the program's frame loop goes: the output first plays the
// time up to the frame (rendered here into what was heard), then the fades
// advance, then the engine runs its frame.
class SoundEngineTest : public EngineTest {
protected:
    static constexpr int Rate = 48000;
    static constexpr int SamplesPerMs = Rate / 1000;
    // The frame time at which listening starts.
    static constexpr std::uint32_t ListeningStart = 1000;

    SoundEngineTest()
    {
        auto device = std::make_unique<platform::CVirtualAudioDevice>(Rate);
        m_audioDevice = device.get();
        m_output = std::make_unique<CSoundOutput>(std::move(device));
    }
    ~SoundEngineTest() override
    {
        m_engine.reset();
        CTweenRegistry::GetInstance().DeleteAllTweens();
    }

    // A mono 48 kHz tone of one sample value, written as name.wav.
    void WriteTone(const std::string& name, std::int16_t value, int milliseconds)
    {
        Write(name + ".wav", Wave16(Step(0, milliseconds * SamplesPerMs, value), Rate, 1));
    }

    // A new engine on the virtual output; answers the boot's log.
    std::string StartListening()
    {
        m_engine.reset();
        m_engine = std::make_unique<CNavarel>(
            *m_window, m_input, ReadSystemSettings(CDynamicVariables::GetInstance()), m_output.get());
        testing::internal::CaptureStdout();
        const bool failed = m_engine->Boot();
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(failed) << "the boot script did not load";
        return log;
    }

    // Runs frames, each 17 ms, keeping what was heard; answers their log.
    std::string Listen(int frames)
    {
        std::string log;
        for (int frame = 0; frame < frames; ++frame) {
            const std::size_t heard = m_heard.size();
            m_heard.resize(heard + static_cast<std::size_t>(17 * SamplesPerMs) * 2);
            m_audioDevice->Render(m_heard.data() + heard, 17 * SamplesPerMs);
            CTweenRegistry::GetInstance().UpdateTweens(m_now + 17);
            log += Frame();
        }
        return log;
    }

    // Every heard sample from first up to (not including) end has the level.
    void ExpectLevel(int first, int end, float level, const char* what) const
    {
        for (int sample = first; sample < end; ++sample) {
            ASSERT_FLOAT_EQ(Heard(sample), level) << what << ", sample " << sample;
        }
    }

    // The left channel of a heard sample (the tones are mono, so both
    // channels are the same).
    float Heard(int sample) const { return m_heard.at(static_cast<std::size_t>(sample) * 2); }
    int HeardCount() const { return static_cast<int>(m_heard.size() / 2); }
    // The first heard sample of the time from the frame at time on.
    static int SampleAt(std::uint32_t time) { return static_cast<int>(time - ListeningStart) * SamplesPerMs; }
    // The frame time of the n-th listened frame (from 1).
    static std::uint32_t FrameTime(int n) { return ListeningStart + 17 * static_cast<std::uint32_t>(n); }
    // What a sample of a full-scale fraction sounds like at a volume.
    static float Level(float sample, std::int32_t volume)
    {
        return sample * GainFromAttenuation(AttenuationFromVolume(volume));
    }

    std::unique_ptr<CSoundOutput> m_output;
    platform::CVirtualAudioDevice* m_audioDevice = nullptr;
    std::vector<float> m_heard;
};

}  // namespace navarel::test
