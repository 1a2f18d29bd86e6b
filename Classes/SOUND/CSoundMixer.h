#pragma once

#include "PLATFORM/IAudioDevice.h"

#include <array>
#include <mutex>

namespace navarel {

class CVoice;

// Adds the playing voices into the device's output. The list of voices is
// guarded by a lock that the main thread holds only to put a pointer in or
// take one out, so Render never waits on work of the main thread.
class CSoundMixer : public platform::IAudioSource {
public:
    static constexpr int kMaxVoices = 256;

    // Main thread: starts mixing the voice; true when every slot is taken.
    [[nodiscard]] bool Add(CVoice& voice);
    // Main thread: stops mixing the voice; when it returns the audio thread
    // no longer reads it.
    void Remove(CVoice& voice);
    // Main thread: no voice is mixed.
    bool IsSilent();

    // Audio thread.
    void Render(float* frames, int count) override;

private:
    std::mutex m_lock;
    std::array<CVoice*, kMaxVoices> m_voices {};
};

}  // namespace navarel
