#pragma once

#include "SOUND/CSoundMixer.h"
#include "SOUND/ISoundPlayer.h"

#include <functional>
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

    // Tells why the game runs without sound.
    using FailureReport = std::function<void(const std::string& message)>;

    // The system's audio output, opened on a thread of its own while the
    // caller goes on (the first call that needs the device waits for it);
    // without one, a silent output that keeps time, and report is called
    // once with the message to show, on the opening thread.
    static std::unique_ptr<CSoundOutput> OpenSystem(FailureReport report);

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
