#pragma once

#include "APPLICATION/CInputScript.h"
#include "APPLICATION/IFrameObserver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace navarel {

class CVirtualTimeSource;

namespace platform {
class IPlatformWindow;
}

// A screenshot to take after a frame's drawing.
struct CScreenshotRequest {
    std::uint32_t m_frame = 0;
    std::string m_file;
    bool operator==(const CScreenshotRequest&) const = default;
};

// What the front end's options script into a run, as the frame loop's
// observer: scripted input injected into the window before each frame's
// input poll, a virtual clock moved by one period per frame, screenshots
// after a frame's drawing, and the end of the run after a number of frames
// (a close request before the next frame, the way the user closes the
// window).
class CRunScript : public IFrameObserver {
public:
    // Writes the window's pixels of the frame just drawn to the file; true
    // on failure.
    using ScreenshotSink = std::function<bool(std::uint32_t frame, const std::string& file)>;

    // frameLimit: the run ends after that many frames (0: before the first).
    CRunScript(platform::IPlatformWindow& window, CInputScript input, std::optional<std::uint32_t> frameLimit,
        std::vector<CScreenshotRequest> screenshots);

    // A screenshot could not be written (each failure was reported on
    // standard error).
    bool HasFailed() const { return m_failed; }

    // The clock to advance by ticksPerFrame before every frame, or null.
    void SetVirtualClock(CVirtualTimeSource* clock, std::uint32_t ticksPerFrame);
    void SetScreenshotSink(ScreenshotSink sink) { m_screenshotSink = std::move(sink); }
    // Reports the screenshots whose frame never came (the run ended first);
    // true when there were any.
    bool ReportUnwrittenScreenshots();

    void BeforeFrame(std::uint32_t frame) override;
    void AfterFrame(std::uint32_t frame) override;
    // Scripted input, a frame limit, screenshots and the virtual clock all
    // go by frame numbers.
    bool NeedsEveryFrame() const override;

private:
    platform::IPlatformWindow& m_window;
    CInputScript m_input;
    std::optional<std::uint32_t> m_frameLimit;
    std::vector<CScreenshotRequest> m_screenshots;
    ScreenshotSink m_screenshotSink;
    CVirtualTimeSource* m_clock = nullptr;
    std::uint32_t m_ticksPerFrame = 0;
    std::uint32_t m_lastFrame = 0;
    bool m_failed = false;
};

}  // namespace navarel
