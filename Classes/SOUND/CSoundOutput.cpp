/*
 * Owns an audio device that is started on the mixer when built and stopped when destroyed.
 * OpenSystem hands the opening of the system device to a pending device and falls back to a silent
 * device that keeps time. Every player made here shares the mixer and takes the device's sample
 * rate.
 */
#include "SOUND/CSoundOutput.h"

#include "NavarelAssert.h"
#include "PLATFORM/AudioOutput.h"
#include "PLATFORM/CPendingAudioDevice.h"
#include "SOUND/CSoundPlayer.h"

namespace navarel {

namespace {

// The rate of the silent output; no one hears it, so any rate keeps time.
constexpr int kSilentSampleRate = 48000;

}  // namespace

CSoundOutput::CSoundOutput(std::unique_ptr<platform::IAudioDevice> device) : m_device(std::move(device))
{
    NAVAREL_ASSERT(m_device != nullptr);
    // The mixer is declared before the device, so it is already built when Start is handed it.
    m_device->Start(m_mixer);
}

CSoundOutput::~CSoundOutput()
{
    m_device->Stop();
}

std::unique_ptr<CSoundOutput> CSoundOutput::OpenSystem(FailureReport report)
{
    auto open = [report = std::move(report)] {
        std::string error;
        // The error text only matters when no device comes back; it then goes into the message
        // given to report.
        std::unique_ptr<platform::IAudioDevice> device = platform::OpenSystemAudioDevice(error);
        platform::ReleaseThreadAudioState();
        if (device == nullptr) {
            report("Sound is off (" + error + "); the game runs without it.");
            device = platform::CreateSilentAudioDevice(kSilentSampleRate);
        }
        return device;
    };
    return std::make_unique<CSoundOutput>(std::make_unique<platform::CPendingAudioDevice>(std::move(open)));
}

int CSoundOutput::GetSampleRate() const
{
    return m_device->GetSampleRate();
}

std::unique_ptr<ISoundPlayer> CSoundOutput::Create()
{
    return std::make_unique<CSoundPlayer>(m_mixer, m_device->GetSampleRate());
}

void CSoundOutput::Update()
{
    m_device->Poll();
}

}  // namespace navarel
