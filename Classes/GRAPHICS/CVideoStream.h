#pragma once

#include "PLATFORM/IVideoDecoder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace navarel {

// Decodes an opened video ahead of its playing position on a worker thread
// into a small queue of pictures and a queue of sound frames, which the main
// thread takes as they become due.
//
// In real time the main thread never waits: it takes what the worker has
// decoded so far. On a virtual clock (headless runs) every frame must show
// exactly the picture due at its time and play exactly the sound that follows,
// so the main thread waits for the worker to get there; time does not pass
// meanwhile, so the run is the same every time.
class CVideoStream {
public:
    enum class Timing { RealTime, FrameExact };

    // How far the worker decodes ahead. It stops when enough pictures are
    // queued and the sound is far enough ahead; while the main thread waits
    // for one kind it goes on up to the hard limits, beyond which the oldest
    // entries are dropped, so memory stays bounded whatever the file.
    struct CLimits {
        std::size_t pictures = 4;
        std::size_t pictureBytes = std::size_t {64} << 20;
        std::size_t soundFrames = 48000;
        std::size_t maxSoundFrames = 48000 * 30;
        // The sound queued before the clock starts, so playing does not
        // begin with an underrun.
        std::size_t startSoundFrames = 4800;
    };

    // Starts the worker on the opened decoder.
    CVideoStream(std::unique_ptr<platform::IVideoDecoder> decoder, Timing timing, const CLimits& limits);
    CVideoStream(const CVideoStream&) = delete;
    CVideoStream& operator=(const CVideoStream&) = delete;
    // Stops the worker and waits for it.
    ~CVideoStream();

    const platform::CVideoInfo& GetInfo() const { return m_info; }
    // The first picture and the start of the sound are decoded (or the file
    // has nothing more), so the clock can start. Frame-exact: waits for it.
    bool IsReady();
    // Swaps the newest picture due at timeMs into picture (whose buffer is
    // kept for reuse); false when no new one is due. Frame-exact: waits until
    // the worker has decoded past timeMs or reached the end.
    bool TakePicture(std::int64_t timeMs, platform::CVideoPicture& picture);
    // Copies up to count stereo frames into out and answers how many.
    // Frame-exact: waits for count frames unless the file ends first.
    int TakeSound(float* out, int count);
    // The worker has finished and every picture and sound frame was taken.
    bool IsDrained();
    // When the last picture taken stops showing: its time plus the frame
    // duration.
    std::int64_t GetPicturesEndMs() const { return m_picturesEndMs; }
    // Why the worker stopped early; empty when the file ended normally.
    std::string GetError();

private:
    void Run();
    // Whether the worker should decode another piece now (lock held).
    bool IsDecodingWanted() const;
    // Drops the oldest entries beyond the hard limits (lock held).
    void EnforceHardLimits();
    // Frame-exact: asks the worker for one piece at a time until done()
    // holds, so it never decodes further than the clock needs (running
    // ahead would let the hard limits drop a picture that is due).
    template <class Done> void WaitForWorker(std::unique_lock<std::mutex>& lock, const Done& done);
    std::size_t GetQueuedSoundFrames() const { return (m_sound.size() - m_soundRead) / 2; }

    std::unique_ptr<platform::IVideoDecoder> m_decoder;
    const Timing m_timing;
    const CLimits m_limits;
    const platform::CVideoInfo m_info;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_arrived;
    std::deque<platform::CVideoPicture> m_pictures;
    std::size_t m_pictureBytes = 0;
    // Picture buffers given back by the main thread, reused by the worker.
    std::vector<platform::CVideoPicture> m_spares;
    // Interleaved stereo frames; those before m_soundRead were taken.
    std::vector<float> m_sound;
    std::size_t m_soundRead = 0;
    // The main thread waits for pictures or sound.
    bool m_starving = false;
    bool m_finished = false;
    bool m_stopping = false;
    std::string m_error;
    std::int64_t m_picturesEndMs = 0;
    std::thread m_worker;
};

}  // namespace navarel
