/*
 * Drives a run from scripted options. BeforeFrame gives the window focus on frame 1, advances the
 * clock, injects the frame's scripted events and, past the limit, a close request. AfterFrame
 * takes the screenshots due that frame and records the last frame, which
 * ReportUnwrittenScreenshots compares against when the run is over.
 */
#include "APPLICATION/CRunScript.h"

#include "APPLICATION/CVirtualTimeSource.h"

#include "PLATFORM/IPlatformWindow.h"

#include <cstdio>

namespace navarel {

CRunScript::CRunScript(platform::IPlatformWindow& window, CInputScript input, std::optional<std::uint32_t> frameLimit,
    std::vector<CScreenshotRequest> screenshots)
    : m_window(window), m_input(std::move(input)), m_frameLimit(frameLimit), m_screenshots(std::move(screenshots))
{
}

void CRunScript::SetVirtualClock(CVirtualTimeSource* clock, std::uint32_t ticksPerFrame)
{
    m_clock = clock;
    m_ticksPerFrame = ticksPerFrame;
}

void CRunScript::BeforeFrame(std::uint32_t frame)
{
    using platform::CInputEvent;
    using platform::InputEventType;

    // Scripted input works the window as a user would, who first brings it
    // to the front.
    if (frame == 1 && !m_input.IsEmpty())
        m_window.Inject(CInputEvent::Of(InputEventType::FocusGained));
    if (m_clock)
        m_clock->Advance(m_ticksPerFrame);
    for (const CScriptedInput& input : m_input.GetEventsOfFrame(frame))
        m_window.Inject(input.m_event);
    // A limit of 3 sends the close before frame 4 and before each later frame the loop still runs;
    // a limit of 0 closes before frame 1.
    if (m_frameLimit && frame > *m_frameLimit)
        m_window.Inject(CInputEvent::Of(InputEventType::Close));
}

bool CRunScript::NeedsEveryFrame() const
{
    return !m_input.IsEmpty() || m_frameLimit.has_value() || !m_screenshots.empty() || m_clock != nullptr;
}

void CRunScript::AfterFrame(std::uint32_t frame)
{
    m_lastFrame = frame;
    for (const CScreenshotRequest& request : m_screenshots) {
        if (request.m_frame != frame)
            continue;
        // A missing sink counts as a failure, like a sink that returns true.
        if (!m_screenshotSink || m_screenshotSink(frame, request.m_file)) {
            std::fprintf(stderr, "navarel: the screenshot of frame %u could not be written to %s\n", frame,
                request.m_file.c_str());
            m_failed = true;
        }
    }
}

bool CRunScript::ReportUnwrittenScreenshots()
{
    bool any = false;
    for (const CScreenshotRequest& request : m_screenshots) {
        // Only requests beyond the last frame drawn are reported: with m_lastFrame 5, a request
        // for frame 8 is.
        if (request.m_frame <= m_lastFrame)
            continue;
        std::fprintf(stderr, "navarel: the run ended after frame %u, before frame %u of the screenshot %s\n",
            m_lastFrame, request.m_frame, request.m_file.c_str());
        any = true;
    }
    return any;
}

}  // namespace navarel
