/*
 * Plays one ISound through a voice on the shared mixer. Open sizes the decode step, the converter
 * and the voice's ring from the source and output rates. Play fills the ring with one step and
 * adds the voice to the mixer. Update runs each frame: it refills while the ring has room for a
 * whole step, and stops once source, converter and ring are all empty, calling the finish handler
 * only after a one-shot play. Stop takes the voice out of the mixer before rewinding and emptying
 * its ring.
 */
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
// Room beyond a step's share of output frames, for its rounding and the
// few frames the resampler holds back.
constexpr int kResamplerSlackFrames = 1024;
constexpr std::int32_t kMaxHalfMs = 60000;
// Source rates the output takes; outside them the buffers would be absurd.
constexpr std::int32_t kMinSourceRate = 100;
constexpr std::int32_t kMaxSourceRate = 384000;

// Frames in the given milliseconds at the rate, never below 1: 100 ms at 44100 Hz gives 4410. The
// product is taken in 64 bits because 60000 ms at 384000 Hz does not fit in 32.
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
    // A failed Open still leaves the player closed and without a sound; true means failure.
    Close();
    if (sound == nullptr || halfMs < 1 || halfMs > kMaxHalfMs || sound->GetSampleRate() < kMinSourceRate ||
        sound->GetSampleRate() > kMaxSourceRate) {
        return true;
    }
    const platform::CPcmFormat format {sound->GetSampleRate(), sound->GetBitsPerSample(), sound->GetChannels()};
    std::string error;
    m_converter = platform::CreateAudioConverter(format, m_outputRate, error);
    if (m_converter == nullptr) {
        return true;
    }
    // Bytes per sample frame: 2 channels of 16 bits give 4.
    m_blockAlign = format.m_channels * (format.m_bitsPerSample / 8);
    const std::int32_t stepMs = whole ? kWholeStepMs : halfMs;
    const std::int32_t queueMs = whole ? kWholeQueueMs : 2 * halfMs;
    const int stepFrames = FramesFor(stepMs, format.m_sampleRate);
    m_stepBytes = stepFrames * m_blockAlign;
    // A whole sound at a 48000 Hz output needs 4800 + 1024 = 5824 free frames before each 100 ms
    // step.
    m_stepRoom = FramesFor(stepMs, m_outputRate) + kResamplerSlackFrames;
    m_pcm.resize(static_cast<std::size_t>(m_stepBytes));
    // Two floats per frame, because the voice holds stereo.
    m_converted.resize(static_cast<std::size_t>(m_stepRoom) * 2);
    // A stream with 5000 ms halves at 48000 Hz gets a ring of 480000 + 1024 frames.
    m_voice = std::make_unique<CVoice>(FramesFor(queueMs, m_outputRate) + kResamplerSlackFrames);
    m_sound = sound;
    // The volume is kept without a voice, so it is applied here to the new one.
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
    // Nothing decoded at the start means an empty or unreadable sound, and the player closes.
    if (DecodeStep() < 1) {
        Close();
        return true;
    }
    Transfer();
    // True from Add means every mixer slot is taken.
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
        // Drops a partial trailing frame: with a block align of 4, 10 bytes since the start lose
        // 2.
        filled -= sinceStart % m_blockAlign;
        sinceStart = 0;
        // A zero read right after a rewind ends the input, so an empty sound cannot loop forever.
        if (m_state == State::Looping && !startedOver) {
            m_sound->Rewind();
            startedOver = true;
            continue;
        }
        m_inputEnded = true;
        break;
    }
    // A true answer from Put also ends the input.
    if (filled > 0 && m_converter->Put(m_pcm.data(), static_cast<std::size_t>(filled))) {
        m_inputEnded = true;
    }
    if (m_inputEnded) {
        // Flush lets the converter give out the frames it still holds, so the tail is heard.
        m_converter->Flush();
    }
    return filled;
}

void CSoundPlayer::Transfer()
{
    for (;;) {
        // Also bounded by m_stepRoom, because m_converted holds only that many frames.
        const int count = std::min({m_converter->GetAvailableFrames(), m_voice->GetFreeFrames(), m_stepRoom});
        if (count <= 0) {
            return;
        }
        const int got = m_converter->Get(m_converted.data(), count);
        if (got <= 0) {
            return;
        }
        m_voice->Write(m_converted.data(), got);
    }
}

void CSoundPlayer::Refill()
{
    Transfer();
    // A step is decoded only when the ring has room for its output, and Transfer then moves that
    // output on.
    while (!m_inputEnded && m_voice->GetFreeFrames() >= m_stepRoom) {
        DecodeStep();
        Transfer();
    }
}

bool CSoundPlayer::HasPlayedEverything() const
{
    // The input has ended and neither the converter nor the ring holds frames, so the audio thread
    // has played the last of them.
    return m_inputEnded && m_converter->GetAvailableFrames() == 0 && m_voice->GetQueuedFrames() == 0;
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
    // Read before Stop, which sets the state to Stopped.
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
    // The volume is kept from 0 to 1000.
    m_volume = std::clamp(volume, 0, 1000);
    if (m_voice != nullptr) {
        m_voice->SetGain(GainFromAttenuation(AttenuationFromVolume(m_volume)));
    }
}

}  // namespace navarel
