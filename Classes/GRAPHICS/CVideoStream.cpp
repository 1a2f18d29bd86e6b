/*
 * Runs the decoder on a worker thread that fills a picture deque and an interleaved stereo sound
 * vector under m_lock while the main thread takes from them. The worker sleeps on m_wake until
 * decoding is wanted or stopping is set, and the main thread wakes it after every take. After each
 * decoded piece the worker signals m_arrived. Picture buffers cycle between the worker, the queue
 * and m_spares, so their memory is reused. In frame-exact timing the main thread sets m_starving
 * through WaitForWorker, and the worker answers each request with one piece.
 */
#include "GRAPHICS/CVideoStream.h"

#include <algorithm>
#include <utility>

namespace navarel {

namespace {

// The taken part of the sound queue is cut off once it is this large and
// more than half of the queue, so the queue neither grows nor moves its
// frames on every take.
constexpr std::size_t kSoundCompactionFloats = 16384;

}  // namespace

CVideoStream::CVideoStream(std::unique_ptr<platform::IVideoDecoder> decoder, Timing timing, const CLimits& limits)
    : m_decoder(std::move(decoder)), m_timing(timing), m_limits(limits), m_info(m_decoder->GetInfo())
{
    m_worker = std::thread([this] { Run(); });
}

CVideoStream::~CVideoStream()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so the worker's wait predicate cannot miss it; a worker that already
        // returned at the end is joined just the same.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

bool CVideoStream::IsDecodingWanted() const
{
    if (m_finished)
        return false;
    // A waiting main thread gets a piece whatever the soft limits say.
    if (m_starving)
        return true;
    const std::size_t sound = GetQueuedSoundFrames();
    // Decodes while pictures are short and the sound is under its hard cap, or, for a file with
    // sound, while the sound is under its target and the pictures under their byte cap. With the
    // defaults, four queued pictures and 1000 sound frames keep the worker going for sound.
    return (m_pictures.size() < m_limits.pictures && sound < m_limits.maxSoundFrames) ||
        (m_info.hasSound && sound < m_limits.soundFrames && m_pictureBytes < m_limits.pictureBytes);
}

void CVideoStream::EnforceHardLimits()
{
    // At least one picture is kept; the dropped buffers become spares.
    while (m_pictureBytes > m_limits.pictureBytes && m_pictures.size() > 1) {
        m_pictureBytes -= m_pictures.front().pixels.size();
        m_spares.push_back(std::move(m_pictures.front()));
        m_pictures.pop_front();
    }
    const std::size_t sound = GetQueuedSoundFrames();
    // Excess sound is skipped by moving the read index two floats per frame: 100 frames over the
    // cap skip 200 floats.
    if (sound > m_limits.maxSoundFrames)
        m_soundRead += (sound - m_limits.maxSoundFrames) * 2;
}

template <class Done> void CVideoStream::WaitForWorker(std::unique_lock<std::mutex>& lock, const Done& done)
{
    // The worker clears m_starving after every piece, so each round asks for exactly one more, and
    // done is checked again before asking.
    while (!done()) {
        m_starving = true;
        m_wake.notify_all();
        m_arrived.wait(lock, [this, &done] { return !m_starving || done(); });
    }
    // Cleared so the worker goes back to its soft limits.
    m_starving = false;
}

void CVideoStream::Run()
{
    // Reused across pieces to keep its capacity.
    std::vector<float> sound;
    for (;;) {
        platform::CVideoPicture picture;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || IsDecodingWanted(); });
            if (m_stopping)
                return;
            // Only taking a spare needs the lock; decoding runs unlocked so the main thread can
            // take in the meantime.
            if (!m_spares.empty()) {
                picture = std::move(m_spares.back());
                m_spares.pop_back();
            }
        }
        sound.clear();
        std::string error;
        const platform::IVideoDecoder::Output output = m_decoder->DecodeNext(picture, sound, error);
        {
            std::lock_guard lock(m_lock);
            switch (output) {
            case platform::IVideoDecoder::Output::Picture:
                m_pictureBytes += picture.pixels.size();
                m_pictures.push_back(std::move(picture));
                break;
            case platform::IVideoDecoder::Output::Sound:
                m_sound.insert(m_sound.end(), sound.begin(), sound.end());
                break;
            case platform::IVideoDecoder::Output::Nothing: break;
            // An error or the end stops further decoding, and the loop returns after waking any
            // waiter.
            case platform::IVideoDecoder::Output::Error:
                m_error = error;
                m_finished = true;
                break;
            case platform::IVideoDecoder::Output::End: m_finished = true; break;
            }
            // One piece answers a request of the clock's; it asks again when
            // that was not enough.
            m_starving = false;
            // A buffer that took no picture goes back for the next one.
            if (output != platform::IVideoDecoder::Output::Picture && picture.pixels.capacity() > 0)
                m_spares.push_back(std::move(picture));
            EnforceHardLimits();
        }
        m_arrived.notify_all();
        if (output == platform::IVideoDecoder::Output::End || output == platform::IVideoDecoder::Output::Error)
            return;
    }
}

bool CVideoStream::IsReady()
{
    std::unique_lock lock(m_lock);
    auto ready = [this] {
        // A finished file is ready whatever is left; otherwise a picture must be queued and, for a
        // file with sound, at least startSoundFrames.
        return m_finished ||
            (!m_pictures.empty() && (!m_info.hasSound || GetQueuedSoundFrames() >= m_limits.startSoundFrames));
    };
    if (m_timing == Timing::FrameExact)
        WaitForWorker(lock, ready);
    return ready();
}

bool CVideoStream::TakePicture(std::int64_t timeMs, platform::CVideoPicture& picture)
{
    std::unique_lock lock(m_lock);
    if (m_timing == Timing::FrameExact) {
        // Waiting for a picture later than timeMs ensures every due picture is queued before
        // taking.
        WaitForWorker(
            lock, [this, timeMs] { return m_finished || (!m_pictures.empty() && m_pictures.back().timeMs > timeMs); });
    }
    bool taken = false;
    // Each due picture is swapped out in turn and the caller's previous buffer goes to the spares,
    // so the newest due one ends up in picture. Example: timeMs 100 with queued times 40, 80 and
    // 120 leaves picture at 80 with 120 still queued, and the end time becomes 80 plus the frame
    // duration.
    while (!m_pictures.empty() && m_pictures.front().timeMs <= timeMs) {
        m_pictureBytes -= m_pictures.front().pixels.size();
        std::swap(picture, m_pictures.front());
        m_spares.push_back(std::move(m_pictures.front()));
        m_pictures.pop_front();
        taken = true;
    }
    if (taken)
        m_picturesEndMs = picture.timeMs + m_info.frameDurationMs;
    lock.unlock();
    // Wakes the worker, since taking may have made room under the limits.
    m_wake.notify_all();
    return taken;
}

int CVideoStream::TakeSound(float* out, int count)
{
    if (count <= 0)
        return 0;
    const auto wanted = static_cast<std::size_t>(count);
    std::unique_lock lock(m_lock);
    if (m_timing == Timing::FrameExact)
        WaitForWorker(lock, [this, wanted] { return m_finished || GetQueuedSoundFrames() >= wanted; });
    const std::size_t frames = std::min(wanted, GetQueuedSoundFrames());
    std::copy_n(m_sound.begin() + static_cast<std::ptrdiff_t>(m_soundRead), frames * 2, out);
    m_soundRead += frames * 2;
    // Compacts once at least 16384 floats are taken and they are half the vector or more: 16384
    // taken of 30000 are erased, while 16384 of 40000 wait.
    if (m_soundRead >= kSoundCompactionFloats && m_soundRead * 2 >= m_sound.size()) {
        m_sound.erase(m_sound.begin(), m_sound.begin() + static_cast<std::ptrdiff_t>(m_soundRead));
        m_soundRead = 0;
    }
    lock.unlock();
    m_wake.notify_all();
    return static_cast<int>(frames);
}

bool CVideoStream::IsDrained()
{
    std::lock_guard lock(m_lock);
    return m_finished && m_pictures.empty() && GetQueuedSoundFrames() == 0;
}

std::string CVideoStream::GetError()
{
    std::lock_guard lock(m_lock);
    return m_error;
}

}  // namespace navarel
