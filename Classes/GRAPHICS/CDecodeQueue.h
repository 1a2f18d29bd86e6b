#pragma once

#include "GRAPHICS/CGraphicLoaders.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace navarel {

class CSurface;

// Decodes image files into memory surfaces on worker threads, so that the
// thread that shows them only takes the pixels. Only the decoding leaves
// the owner's thread: the owner finds and opens each file (file lookups and
// archive indexes are not shared between threads) and hands the open file
// to one worker, which alone reads it, with loaders of its own. A decode
// gives exactly what CGraphicLoaders::LoadFile gives on the owner's thread,
// or fails; a failed decode leaves nothing behind, so the owner's own load
// meets and reports the same problem.
class CDecodeQueue {
public:
    // Registers into a worker's loaders the loaders the owner's have, in
    // the same order.
    using LoaderSetup = std::function<void(CGraphicLoaders&)>;
    static constexpr int MaxThreads = 4;
    // Requests beyond this many queued or decoding ones are not taken: each
    // holds an open file.
    static constexpr std::size_t MaxOutstanding = 16;

    // One worker per hardware thread but one, at least one and at most
    // MaxThreads;
    // the environment variable NAVAREL_DECODE_THREADS gives another number
    // up to MaxThreads, where 0 means no workers: every image is then
    // decoded where it is asked for (to compare, or to rule the workers out
    // when looking for a fault).
    static int DefaultThreadCount();

    // The loaders open the files and must outlive the queue. When the
    // system gives fewer threads, the queue runs with those it got.
    CDecodeQueue(const CGraphicLoaders& loaders, LoaderSetup setup, int threadCount);
    CDecodeQueue(const CDecodeQueue&) = delete;
    CDecodeQueue& operator=(const CDecodeQueue&) = delete;
    // Decodes in progress finish and are dropped with everything queued.
    ~CDecodeQueue();

    // The name is queued, decoding, or decoded and not yet taken.
    bool Has(std::string_view name) const;
    // What the images queued, decoding and decoded will take: the real size
    // of each decoded one, the size a PNG's header announces for the others
    // (other formats count 0 until decoded).
    std::int64_t GetOutstandingBytes() const;
    std::size_t GetOutstandingCount() const;

    // Queues the decode of a file unless it is here already, MaxOutstanding
    // decodes are, or no file of that name (or a completed one) opens.
    void Request(std::string_view name);
    // The decoded image of a name, waiting while a worker decodes it. Null
    // when the decode failed or never started (a queued one is then taken
    // back): the caller loads the file itself.
    std::unique_ptr<CSurface> Take(std::string_view name);
    struct CDecoded {
        std::string name;
        std::unique_ptr<CSurface> surface;
    };
    // Every finished decode that succeeded; failed ones are forgotten.
    std::vector<CDecoded> TakeFinished();
    // Blocks until no decode is queued or in progress.
    void WaitUntilIdle();
    // Forgets a name's decode (its file changed); a decode in progress
    // still finishes but its result is dropped.
    void Discard(std::string_view name);
    void DiscardAll();

private:
    enum class State { Queued, Decoding, Done };
    struct CJob {
        std::string name;
        CGraphicLoaders::COpenedCandidate candidate;
        std::int64_t bytes = 0;
        State state = State::Queued;
        bool discarded = false;
        std::unique_ptr<CSurface> surface;
    };
    using CJobList = std::list<CJob>;

    void Work();
    // The job of a name that has not been discarded; the lock is held.
    CJobList::iterator Find(std::string_view name);
    CJobList::const_iterator Find(std::string_view name) const;

    const CGraphicLoaders& m_loaders;
    LoaderSetup m_setup;
    mutable std::mutex m_mutex;
    std::condition_variable m_workQueued;
    std::condition_variable m_jobDone;
    CJobList m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace navarel
