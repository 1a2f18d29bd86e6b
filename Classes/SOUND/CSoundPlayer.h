#pragma once

#include "SOUND/ISoundPlayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace navarel {

namespace platform {
class IAudioConverter;
}

class CSoundMixer;
class CVoice;

// A player on our own mixer. The main thread decodes ahead of the playing
// position, converts to the output's rate and format and queues the result
// in the sound's voice; the audio thread only adds queued frames. A streamed
// sound is decoded one half (halfMs) at a time into a queue of two halves; a
// whole sound in short steps, so starting an effect costs little.
class CSoundPlayer : public ISoundPlayer {
public:
    static constexpr std::int32_t kDefaultHalfMs = 5000;

    CSoundPlayer(CSoundMixer& mixer, int outputRate);
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;
    ~CSoundPlayer() override;

    [[nodiscard]] bool Open(ISound* sound, bool whole) override;
    [[nodiscard]] bool Open(ISound* sound, bool whole, std::int32_t halfMs);
    void Close() override;
    void Update() override;
    [[nodiscard]] bool Play(bool loop) override;
    void Stop() override;
    State GetState() const override { return m_state; }
    std::int32_t GetVolume() const override { return m_volume; }
    FinishHandler GetOnFinish() const override { return m_onFinish; }
    void SetVolume(std::int32_t volume) override;
    void SetOnFinish(FinishHandler handler) override { m_onFinish = std::move(handler); }
    void ClearOnFinish() override { m_onFinish = nullptr; }

private:
    // Decodes one step of source frames into the converter, going round
    // again at the end when looping; answers the bytes decoded.
    std::int32_t DecodeStep();
    // Moves converted frames into the voice, as many as it takes.
    void Transfer();
    // Decodes while the voice has room for another step.
    void Refill();
    bool HasPlayedEverything() const;

    CSoundMixer& m_mixer;
    int m_outputRate = 0;
    ISound* m_sound = nullptr;
    std::unique_ptr<platform::IAudioConverter> m_converter;
    std::unique_ptr<CVoice> m_voice;
    std::int32_t m_blockAlign = 0;
    // Source bytes decoded per step, and the free output frames the voice
    // needs before the next step.
    std::int32_t m_stepBytes = 0;
    int m_stepRoom = 0;
    std::vector<std::uint8_t> m_pcm;
    std::vector<float> m_converted;
    State m_state = State::Stopped;
    std::int32_t m_volume = 1000;
    FinishHandler m_onFinish;
    bool m_mixing = false;
    bool m_inputEnded = false;
};

}  // namespace navarel
