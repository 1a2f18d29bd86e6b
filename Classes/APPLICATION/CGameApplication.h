#pragma once

#include "APPLICATION/CFps.h"

#include <cstdint>

namespace navarel {

class CTimer;
class IFrameObserver;

namespace platform {
class IPlatform;
}

// The frame loop. Run pumps the window messages without blocking and, when
// none is waiting, runs one frame: waits for it on the pacer, calls Update,
// and calls Render unless the frame started late. After a frame that leaves
// the application idle (nothing moves until input arrives) it sleeps until
// the window system delivers something, for at most IdleWaitMilliseconds,
// instead of running frames that would change nothing; frames whose time
// passed meanwhile are left out. It returns when the quit message arrives.
class CGameApplication {
public:
    CGameApplication(platform::IPlatform& platform, CTimer& timer, std::uint32_t framesPerSecond);
    CGameApplication(const CGameApplication&) = delete;
    CGameApplication& operator=(const CGameApplication&) = delete;
    virtual ~CGameApplication() = default;

    // Frames run so far (the number of the current frame inside Update and
    // Render).
    std::uint32_t GetFrameNumber() const { return m_frameNumber; }
    CFps& GetFps() { return m_fps; }

    // The longest sleep of an idle loop between two frames.
    static constexpr std::uint32_t IdleWaitMilliseconds = 100;

    // Runs until the quit message; returns its exit code (0).
    virtual int Run();
    virtual void Update() = 0;
    virtual void Render() = 0;
    // Asked after each frame: whether nothing the application shows or runs
    // changes until input arrives, so that frames may be left out.
    virtual bool IsIdle() { return false; }

    // The observer told about every frame, or null; not owned.
    void SetFrameObserver(IFrameObserver* observer) { m_observer = observer; }

private:
    // Frames are never left out under a virtual clock (time moves with the
    // frames) or for an observer that counts them.
    bool MayLeaveOutFrames() const;

    platform::IPlatform& m_platform;
    CTimer& m_timer;
    CFps m_fps;
    IFrameObserver* m_observer = nullptr;
    std::uint32_t m_frameNumber = 0;
};

}  // namespace navarel
