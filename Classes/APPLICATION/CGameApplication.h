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
// and calls Render unless the frame started late. It returns when the quit
// message arrives.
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

    // Runs until the quit message; returns its exit code (0).
    virtual int Run();
    virtual void Update() = 0;
    virtual void Render() = 0;

    // The observer told about every frame, or null; not owned.
    void SetFrameObserver(IFrameObserver* observer) { m_observer = observer; }

private:
    platform::IPlatform& m_platform;
    CFps m_fps;
    IFrameObserver* m_observer = nullptr;
    std::uint32_t m_frameNumber = 0;
};

}  // namespace navarel
