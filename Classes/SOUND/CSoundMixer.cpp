/*
 * Holds a fixed set of voice slots under m_lock, shared by the callers that add and remove voices
 * and by rendering. Add puts a voice into the first empty slot, Remove empties its slots, and
 * Render adds every present voice into a zeroed stereo buffer.
 */
#include "SOUND/CSoundMixer.h"

#include "SOUND/CVoice.h"

#include <algorithm>

namespace navarel {

bool CSoundMixer::Add(CVoice& voice)
{
    std::lock_guard guard(m_lock);
    // When every slot is taken, Add answers true and the voice is not mixed. The slots only point
    // at voices and do not own them.
    const auto free = std::find(m_voices.begin(), m_voices.end(), nullptr);
    if (free == m_voices.end()) {
        return true;
    }
    *free = &voice;
    return false;
}

void CSoundMixer::Remove(CVoice& voice)
{
    std::lock_guard guard(m_lock);
    // Every slot holding this voice is emptied, and because Render also holds the lock, the voice
    // is not mixed again once Remove returns.
    std::replace(m_voices.begin(), m_voices.end(), &voice, static_cast<CVoice*>(nullptr));
}

bool CSoundMixer::IsSilent()
{
    std::lock_guard guard(m_lock);
    return std::all_of(m_voices.begin(), m_voices.end(), [](const CVoice* voice) { return voice == nullptr; });
}

void CSoundMixer::Render(float* frames, int count)
{
    // The buffer (count frames, two floats each) is zeroed before the lock is taken, and each
    // voice then adds its output into it.
    std::fill_n(frames, static_cast<std::size_t>(count) * 2, 0.0f);
    std::lock_guard guard(m_lock);
    for (CVoice* voice : m_voices) {
        if (voice != nullptr) {
            voice->MixInto(frames, count);
        }
    }
}

}  // namespace navarel
