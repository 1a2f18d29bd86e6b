#pragma once

#include "SOUND/CSoundMixer.h"
#include "SOUND/ISoundPlayer.h"

#include <memory>
#include <string>

namespace navarel {

namespace platform {
class IAudioDevice;
}

// The process's one audio output: a device and the mixer it plays, and the
// factory of players on that mixer. Players must be destroyed before it.
class CSoundOutput : public ISoundPlayerFactory {
public:
    explicit CSoundOutput(std::unique_ptr<platform::IAudioDevice> device);
    CSoundOutput(const CSoundOutput&) = delete;
    CSoundOutput& operator=(const CSoundOutput&) = delete;
    ~CSoundOutput() override;

    // The system's audio output; without one, a silent output that keeps
    // time, and a message for the owner to show once in message.
    static std::unique_ptr<CSoundOutput> OpenSystem(std::string& message);

    int GetSampleRate() const;
    // The mixer, for sounds fed by their owner instead of a player.
    CSoundMixer& GetMixer() { return m_mixer; }
    std::unique_ptr<ISoundPlayer> Create() override;
    // Once per frame on the main thread, before the players' Update.
    void Update();
    // Nothing plays: the frames may pause without a sound missing them.
    bool IsSilent() { return m_mixer.IsSilent(); }

private:
    CSoundMixer m_mixer;
    std::unique_ptr<platform::IAudioDevice> m_device;
};

}  // namespace navarel
