#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace navarel {

// One playing sound as the mixer sees it: a ring of stereo float frames at
// the output rate that the main thread fills and the audio thread drains,
// and the gain the audio thread applies. Filling and draining need no lock:
// each side moves only its own counter.
class CVoice {
public:
    explicit CVoice(int capacityFrames);
    CVoice(const CVoice&) = delete;
    CVoice& operator=(const CVoice&) = delete;

    int GetCapacity() const { return m_capacity; }
    // Frames written and not yet played.
    int GetQueuedFrames() const;
    // Frames the ring can still take.
    int GetFreeFrames() const { return m_capacity - GetQueuedFrames(); }

    // Main thread: appends up to count frames; answers the number taken.
    int Write(const float* frames, int count);
    // Main thread, while the voice is not mixed: empties the ring.
    void Reset();
    void SetGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }

    // Audio thread: adds up to count queued frames, times the gain, to out
    // and answers how many it played.
    int MixInto(float* out, int count);

private:
    int m_capacity = 0;
    // Left uninitialised: only written frames are ever read.
    std::unique_ptr<float[]> m_samples;
    std::atomic<std::uint64_t> m_written {0};
    std::atomic<std::uint64_t> m_read {0};
    std::atomic<float> m_gain {1.0f};
};

}  // namespace navarel
