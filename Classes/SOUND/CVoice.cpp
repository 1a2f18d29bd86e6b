/*
 * Implements a ring of stereo frames with one writer and one reader. Write copies at the written
 * counter's slot and publishes the count with a release store. MixInto reads up to the published
 * count and moves the read counter on. Outside Reset both counters only grow, so their difference
 * is the number of queued frames, and each counter modulo the capacity gives its slot.
 */
#include "SOUND/CVoice.h"

#include "NavarelAssert.h"

#include <algorithm>
#include <cstring>

namespace navarel {

CVoice::CVoice(int capacityFrames)
    : m_capacity(capacityFrames),
      m_samples(std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(capacityFrames) * 2))
{
    NAVAREL_ASSERT(capacityFrames > 0);
}

int CVoice::GetQueuedFrames() const
{
    return static_cast<int>(m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire));
}

int CVoice::Write(const float* frames, int count)
{
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    const int taken = std::min(count, GetFreeFrames());
    // With a capacity of 100 and 250 written, the copy starts at slot 50; 50 frames fit before the
    // end and the rest wraps to slot 0.
    const auto start = static_cast<int>(written % static_cast<std::uint64_t>(m_capacity));
    const int first = std::min(taken, m_capacity - start);
    std::memcpy(m_samples.get() + static_cast<std::size_t>(start) * 2, frames, sizeof(float) * 2 * first);
    std::memcpy(m_samples.get(), frames + static_cast<std::size_t>(first) * 2, sizeof(float) * 2 * (taken - first));
    // The release store makes the copied samples visible before the audio thread can see the new
    // count.
    m_written.store(written + static_cast<std::uint64_t>(taken), std::memory_order_release);
    return taken;
}

void CVoice::Reset()
{
    m_written.store(0, std::memory_order_relaxed);
    m_read.store(0, std::memory_order_release);
}

int CVoice::MixInto(float* out, int count)
{
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    // The acquire load pairs with Write's release store, so every frame counted here has already
    // been copied.
    const int played = std::min(count, static_cast<int>(m_written.load(std::memory_order_acquire) - read));
    const float gain = m_gain.load(std::memory_order_relaxed);
    const auto start = static_cast<int>(read % static_cast<std::uint64_t>(m_capacity));
    const int first = std::min(played, m_capacity - start);
    const auto addScaled = [gain](float* target, const float* source, int samples) {
        for (int i = 0; i < samples; ++i) {
            target[i] += source[i] * gain;
        }
    };
    addScaled(out, m_samples.get() + static_cast<std::size_t>(start) * 2, first * 2);
    // The wrapped part starts at slot 0; it has no length when nothing wraps.
    addScaled(out + static_cast<std::size_t>(first) * 2, m_samples.get(), (played - first) * 2);
    // The release store lets the writer reuse the played slots only after they have been read.
    m_read.store(read + static_cast<std::uint64_t>(played), std::memory_order_release);
    return played;
}

}  // namespace navarel
