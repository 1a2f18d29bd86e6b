#include "SOUND/CSoundPlayer.h"

#include "NavarelAssert.h"
#include "PLATFORM/AudioOutput.h"
#include "SOUND/CSoundMixer.h"
#include "SOUND/CVoice.h"
#include "SOUND/ISound.h"
#include "SOUND/Volume.h"

#include <algorithm>
#include <string>

namespace navarel {

namespace {

// A whole sound is decoded 100 ms at a time and kept up to 2 s ahead.
constexpr std::int32_t kWholeStepMs = 100;
constexpr std::int32_t kWholeQueueMs = 2000;
// Room for what the resampler holds back beyond a step's share.
constexpr int kResamplerSlackFrames = 1024;
constexpr std::int32_t kMaxHalfMs = 60000;

int FramesFor(std::int64_t milliseconds, std::int64_t rate)
{
    return static_cast<int>(std::max<std::int64_t>(1, milliseconds * rate / 1000));
}

}  // namespace

CSoundPlayer::CSoundPlayer(CSoundMixer& mixer, int outputRate) : m_mixer(mixer), m_outputRate(outputRate)
{
    NAVAREL_ASSERT(outputRate > 0);
}

CSoundPlayer::~CSoundPlayer()
{
    Close();
}

bool CSoundPlayer::Open(ISound* sound, bool whole)
{
    return Open(sound, whole, kDefaultHalfMs);
}

bool CSoundPlayer::Open(ISound* sound, bool whole, std::int32_t halfMs)
{
    Close();
    if (sound == nullptr || halfMs < 1 || halfMs > kMaxHalfMs) {
        return true;
    }
    const platform::CPcmFormat format {sound->GetSampleRate(), sound->GetBitsPerSample(), sound->GetChannels()};
    std::string error;
    m_converter = platform::CreateAudioConverter(format, m_outputRate, error);
    if (m_converter == nullptr) {
        return true;
    }
    m_blockAlign = format.m_channels * (format.m_bitsPerSample / 8);
    const std::int32_t stepMs = whole ? kWholeStepMs : halfMs;
    const std::int32_t queueMs = whole ? kWholeQueueMs : 2 * halfMs;
    const int stepFrames = FramesFor(stepMs, format.m_sampleRate);
    m_stepBytes = stepFrames * m_blockAlign;
    m_stepRoom = FramesFor(stepMs, m_outputRate) + kResamplerSlackFrames;
    m_pcm.resize(static_cast<std::size_t>(m_stepBytes));
    m_converted.resize(static_cast<std::size_t>(m_stepRoom) * 2);
    m_voice = std::make_unique<CVoice>(FramesFor(queueMs, m_outputRate) + kResamplerSlackFrames);
    m_silenceByte = format.m_bitsPerSample == 8 ? 0x80 : 0;
    m_sound = sound;
    SetVolume(m_volume);
    return false;
}

void CSoundPlayer::Close()
{
    Stop();
    m_sound = nullptr;
    m_converter.reset();
    m_voice.reset();
    m_pcm = {};
    m_converted = {};
}

void CSoundPlayer::Stop()
{
    if (m_mixing) {
        m_mixer.Remove(*m_voice);
        m_mixing = false;
    }
    m_state = State::Stopped;
    if (m_sound != nullptr) {
        m_sound->Rewind();
        m_converter->Clear();
        m_voice->Reset();
    }
}

bool CSoundPlayer::Play(bool loop)
{
    if (m_sound == nullptr) {
        return true;
    }
    Stop();
    m_state = loop ? State::Looping : State::PlayingOnce;
    m_inputEnded = false;
    m_sourceFrames = 0;
    m_outputFrames = 0;
    m_outputLimit = UINT64_MAX;
    if (DecodeStep() < 1) {
        Close();
        return true;
    }
    Transfer();
    if (m_mixer.Add(*m_voice)) {
        Close();
        return true;
    }
    m_mixing = true;
    return false;
}

std::int32_t CSoundPlayer::DecodeStep()
{
    std::int32_t filled = 0;
    // Bytes since the sound last started over; a partial sample frame at
    // the end of the data is dropped so that a loop stays frame-aligned.
    std::int32_t sinceStart = 0;
    bool startedOver = false;
    while (filled < m_stepBytes) {
        const std::int32_t got = m_sound->Read(m_pcm.data() + filled, m_stepBytes - filled);
        if (got > 0) {
            filled += got;
            sinceStart += got;
            startedOver = false;
            continue;
        }
        filled -= sinceStart % m_blockAlign;
        sinceStart = 0;
        if (m_state == State::Looping && !startedOver) {
            m_sound->Rewind();
            startedOver = true;
            continue;
        }
        m_inputEnded = true;
        break;
    }
    if (filled > 0) {
        if (m_converter->Put(m_pcm.data(), static_cast<std::size_t>(filled))) {
            m_inputEnded = true;
        } else {
            m_sourceFrames += static_cast<std::uint64_t>(filled / m_blockAlign);
        }
    }
    if (m_inputEnded) {
        EndInput();
    }
    return filled;
}

void CSoundPlayer::EndInput()
{
    // The resampler keeps back up to 512 frames of either rate, and flushing
    // alone does not release them, so enough silence pushes them out; the
    // limit then drops what the silence itself turns into.
    const std::int64_t sourceRate = m_sound->GetSampleRate();
    const std::int64_t padFrames = 2 * (512 * sourceRate / m_outputRate + 512);
    std::fill_n(m_pcm.begin(), m_pcm.size(), m_silenceByte);
    for (std::int64_t left = padFrames * m_blockAlign; left > 0; left -= m_stepBytes) {
        const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(left, m_stepBytes));
        if (m_converter->Put(m_pcm.data(), bytes)) {
            break;
        }
    }
    m_converter->Flush();
    m_outputLimit =
        (m_sourceFrames * static_cast<std::uint64_t>(m_outputRate) + static_cast<std::uint64_t>(sourceRate) - 1) /
        static_cast<std::uint64_t>(sourceRate);
}

void CSoundPlayer::Transfer()
{
    for (;;) {
        const auto left = static_cast<int>(std::min<std::uint64_t>(m_outputLimit - m_outputFrames, INT32_MAX));
        const int count = std::min({m_converter->GetAvailableFrames(), m_voice->GetFreeFrames(), m_stepRoom, left});
        if (count <= 0) {
            return;
        }
        const int got = m_converter->Get(m_converted.data(), count);
        if (got <= 0) {
            return;
        }
        m_outputFrames += static_cast<std::uint64_t>(m_voice->Write(m_converted.data(), got));
    }
}

void CSoundPlayer::Refill()
{
    Transfer();
    while (!m_inputEnded && m_voice->GetFreeFrames() >= m_stepRoom) {
        DecodeStep();
        Transfer();
    }
}

bool CSoundPlayer::HasPlayedEverything() const
{
    const bool converted = m_outputFrames >= m_outputLimit || m_converter->GetAvailableFrames() == 0;
    return m_inputEnded && converted && m_voice->GetQueuedFrames() == 0;
}

void CSoundPlayer::Update()
{
    if (m_state == State::Stopped) {
        return;
    }
    Refill();
    if (!HasPlayedEverything()) {
        return;
    }
    const bool playedOnce = m_state == State::PlayingOnce;
    Stop();
    // A copy, so that the handler may replace or clear the player's own.
    const FinishHandler handler = m_onFinish;
    if (playedOnce && handler) {
        handler();
    }
}

void CSoundPlayer::SetVolume(std::int32_t volume)
{
    m_volume = std::clamp(volume, 0, 1000);
    if (m_voice != nullptr) {
        m_voice->SetGain(GainFromAttenuation(AttenuationFromVolume(m_volume)));
    }
}

std::uint64_t CSoundPlayer::GetPlayedFrames() const
{
    return m_voice != nullptr ? m_voice->GetPlayedFrames() : 0;
}

}  // namespace navarel
