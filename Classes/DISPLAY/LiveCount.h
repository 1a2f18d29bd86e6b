#pragma once

#include <atomic>

namespace navarel {

// A member that counts how many objects of the kind Counted exist: made,
// copied and destroyed are counted, so the owner's own copy operations stay
// defaulted. Process-wide and atomic, like the count of scene changes.
template <class Counted> class TLiveCount {
public:
    TLiveCount() { s_count.fetch_add(1, std::memory_order_relaxed); }
    TLiveCount(const TLiveCount&) : TLiveCount() { }
    TLiveCount& operator=(const TLiveCount&) { return *this; }
    ~TLiveCount() { s_count.fetch_sub(1, std::memory_order_relaxed); }
    static int Get() { return s_count.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<int> s_count {0};
};

}  // namespace navarel
