/*
 * Runs the frame loop around the pacer: waiting messages are dispatched first, each frame runs
 * Wait, Update, Render unless late, and the observer's calls, and an idle frame may sleep on the
 * window system before the pacer drops the frames that passed.
 */
#include "APPLICATION/CGameApplication.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/IFrameObserver.h"

#include "PLATFORM/IPlatform.h"

namespace navarel {

CGameApplication::CGameApplication(platform::IPlatform& platform, CTimer& timer, std::uint32_t framesPerSecond)
    : m_platform(platform), m_timer(timer), m_fps(timer, framesPerSecond)
{
}

int CGameApplication::Run()
{
    // BeforeFrame is announced once per frame, however many messages are dispatched before it
    // runs; the flag is cleared only after a frame has run.
    bool frameAnnounced = false;
    for (;;) {
        if (!frameAnnounced && m_observer)
            m_observer->BeforeFrame(m_frameNumber + 1);
        frameAnnounced = true;

        platform::CPostedMessage message;
        if (m_platform.PeekMessage(message)) {
            if (message.m_quit)
                return message.m_exitCode;
            m_platform.DispatchMessage(message);
            continue;
        }

        m_fps.Wait();
        ++m_frameNumber;
        frameAnnounced = false;
        Update();
        if (!m_fps.IsLate())
            Render();
        if (m_observer)
            m_observer->AfterFrame(m_frameNumber);
        if (MayLeaveOutFrames() && IsIdle()) {
            m_platform.WaitMessage(IdleWaitMilliseconds);
            // Called after the sleep, so the frames due during it are dropped instead of being run
            // late.
            m_fps.LeaveOutPassedFrames();
        }
    }
}

bool CGameApplication::MayLeaveOutFrames() const
{
    return (m_observer == nullptr || !m_observer->NeedsEveryFrame()) && !m_timer.IsVirtual();
}

}  // namespace navarel
