#pragma once

#include <atomic>
#include <cstdint>

namespace navarel {

// A count of the changes to anything that can show on screen. Display
// objects raise it when a property that shows changes, when they are made or
// go away, and when the layer tree changes shape; the graphics context draws
// a frame only when the count moved since the frame it drew last (or when
// it is asked to). It is one count for the process, like the tween registry,
// because a display object does not know which context shows it; a change
// seen by a context that does not show the object costs one redraw there.
// Atomic, so that marking is safe from any thread; only whether the count
// moved matters, never the order of the changes.
class CSceneChanges {
public:
    static std::uint64_t GetCount() { return s_count.load(std::memory_order_relaxed); }
    static void Mark() { s_count.fetch_add(1, std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> s_count {0};
};

// A member that counts its owner's coming and going (made, copied, assigned,
// gone) as a change of the scene, so the owner's own copy operations stay
// defaulted.
class CSceneMember {
public:
    CSceneMember() { CSceneChanges::Mark(); }
    CSceneMember(const CSceneMember&) { CSceneChanges::Mark(); }
    CSceneMember& operator=(const CSceneMember&)
    {
        CSceneChanges::Mark();
        return *this;
    }
    ~CSceneMember() { CSceneChanges::Mark(); }
};

}  // namespace navarel
