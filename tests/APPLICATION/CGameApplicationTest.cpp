/*
 * Drives the application's frame loop end to end on the headless platform. CTestApplication is the
 * application, its main window and its frame observer all at once, and it logs each announced
 * frame, key, update, render and window message, so tests can compare the order of events.
 * FrameLoopTest runs it on a virtual clock with an optional CRunScript that injects scripted
 * input, limits frames and takes screenshots; the observer forwards BeforeFrame and AfterFrame to
 * that script. CIdleLoop instead puts a whole-millisecond clock behind a platform wrapper that
 * advances the clock while the loop waits for messages, to test frames being left out while the
 * application is idle.
 */
#include "APPLICATION/CGameApplication.h"
#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/CRunScript.h"
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"

#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace navarel {
namespace {

using platform::CWindowMessage;
using platform::WindowMessage;
namespace vk = platform::vk;

// An application window that ends the way a game's main window does: Close
// posts Destroy, Destroy posts the quit message. It logs what happens in
// which order.
class CTestApplication : public CGameApplication, public CGameWindow, public IFrameObserver {
public:
    CTestApplication(platform::IPlatform& platform, CTimer& timer)
        : CGameApplication(platform, timer, 60), CGameWindow(platform)
    {
        // Create is expected to return false here. The input reads keys from the created window's
        // handle, so it can only be built after Create.
        EXPECT_FALSE(Create(0, 0, 640, 480, 1, "Test", "", platform::style::FixedFrame, 1, nullptr));
        m_input = std::make_unique<CInput>(*GetHandle());
    }

    bool WindowProc(CWindowMessage& message) override
    {
        switch (message.m_message) {
        case WindowMessage::Close:
            m_log.push_back("close");
            // Close does not quit at once but posts Destroy, so a closed run always logs "close"
            // and then "destroy" before it ends.
            PostMessage(CWindowMessage::Of(WindowMessage::Destroy));
            return false;
        case WindowMessage::Destroy:
            m_log.push_back("destroy");
            // The quit code 0 is what Run returns in the tests.
            GetPlatform().PostQuitMessage(0);
            return false;
        case WindowMessage::KeyDown: m_log.push_back("key " + std::to_string(message.m_key)); return false;
        case WindowMessage::MouseWheel:
            // A positive delta counts as one notch up, and anything else as one notch down, one
            // notch for each message.
            m_input->AddWheel(message.m_wheelDelta > 0 ? CInput::WheelDirection::Up : CInput::WheelDirection::Down);
            return false;
        default: return CGameWindow::WindowProc(message);
        }
    }

    void Update() override
    {
        // Input is polled with the pacer's frame time, the reading taken after its sleep, so key
        // repeat timing follows the frame clock rather than the work done.
        m_input->Poll(GetFps().GetLastMilliseconds());
        // Each update's frame time is kept for the timing tests.
        m_times.push_back(GetFps().GetLastMilliseconds());
        m_log.push_back("update " + std::to_string(GetFrameNumber()));
        if (m_onUpdate)
            m_onUpdate(GetFrameNumber());
    }
    void Render() override { m_log.push_back("render " + std::to_string(GetFrameNumber())); }
    // Reporting idle is what allows the loop to leave out frames when nothing observes the run.
    bool IsIdle() override { return m_idle; }

    // Forwarded to a run script when one is set, logged either way.
    void BeforeFrame(std::uint32_t frame) override
    {
        m_log.push_back("before " + std::to_string(frame));
        if (m_script)
            m_script->BeforeFrame(frame);
    }
    void AfterFrame(std::uint32_t frame) override
    {
        // The script's AfterFrame runs before "after" is logged, so a screenshot sink that reads
        // the log's last line sees that frame's render.
        if (m_script)
            m_script->AfterFrame(frame);
        m_log.push_back("after " + std::to_string(frame));
    }
    // Without a script every frame is needed; with one, the script decides.
    bool NeedsEveryFrame() const override { return m_script == nullptr || m_script->NeedsEveryFrame(); }

    std::unique_ptr<CInput> m_input;
    CRunScript* m_script = nullptr;
    std::function<void(std::uint32_t frame)> m_onUpdate;
    bool m_idle = false;
    std::vector<std::string> m_log;
    std::vector<std::uint32_t> m_times;
};

class FrameLoopTest : public testing::Test {
protected:
    FrameLoopTest()
    {
        std::string error;
        m_platform = platform::CreatePlatform(
            platform::CPlatformSettings {platform::PlatformKind::Headless, {1920, 1080}, {0, 0}}, error);
        auto clock = std::make_unique<CVirtualTimeSource>();
        m_clock = clock.get();
        m_timer = std::make_unique<CTimer>(std::move(clock));
        m_application = std::make_unique<CTestApplication>(*m_platform, *m_timer);
        // The application observes its own frames, so each frame is logged as announced and
        // reported.
        m_application->SetFrameObserver(m_application.get());
    }

    // A run script of the input text and options, observed by the
    // application, with the headless clock.
    CRunScript& Script(
        const char* input, std::optional<std::uint32_t> frames, std::vector<CScreenshotRequest> screenshots = {})
    {
        CInputScript script;
        std::string error;
        // Parse returns true on failure and leaves the message in error.
        EXPECT_FALSE(script.Parse(input, "input", error)) << error;
        m_script = std::make_unique<CRunScript>(
            *m_application->GetHandle(), std::move(script), frames, std::move(screenshots));
        // The script gets the pacer's period, so it can move the headless clock by exactly one
        // period per frame.
        m_script->SetVirtualClock(m_clock, static_cast<std::uint32_t>(m_application->GetFps().GetPeriod()));
        m_application->m_script = m_script.get();
        return *m_script;
    }

    std::vector<std::string> Lines(std::string_view prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_application->m_log) {
            if (line.starts_with(prefix))
                lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<platform::IPlatform> m_platform;
    CVirtualTimeSource* m_clock = nullptr;
    std::unique_ptr<CTimer> m_timer;
    std::unique_ptr<CTestApplication> m_application;
    std::unique_ptr<CRunScript> m_script;
};

TEST_F(FrameLoopTest, HeadlessClockAdvancesExactlyOnePeriodPerFrame)
{
    Script("", 60);
    EXPECT_EQ(m_application->Run(), 0);
    ASSERT_EQ(m_application->m_times.size(), 60u);
    for (std::uint32_t frame = 1; frame <= 60; ++frame)
        EXPECT_EQ(m_application->m_times[frame - 1], frame * 17066u / 1024u) << frame;
    // 60 frames are 999.96 ms, and nothing slept on top of that; the 61st
    // period belongs to the frame that the frame limit's close ended.
    EXPECT_EQ(m_clock->GetTicks(), 61u * 17066u);
    // The frame limit's close leaves no 61st frame to render.
    EXPECT_EQ(Lines("render").size(), 60u);
}

TEST_F(FrameLoopTest, EachFrameIsAnnouncedPumpedUpdatedRenderedAndReported)
{
    // The key goes down in frame 2, so it is dispatched between that frame's announcement and its
    // update; after frame 2, the limit closes the window during frame 3's announcement.
    Script("2 down 65\n", 2);
    m_application->Run();
    const std::vector<std::string> expected = {
        "before 1",
        "update 1",
        "render 1",
        "after 1",
        "before 2",
        "key 65",
        "update 2",
        "render 2",
        "after 2",
        "before 3",
        "close",
        "destroy",
    };
    EXPECT_EQ(m_application->m_log, expected);
}

TEST_F(FrameLoopTest, LateFrameIsUpdatedButNotRendered)
{
    // The clock moves only by the pacer's sleeps, and frame 2 takes 20 ms
    // of work, longer than a frame's period.
    m_clock->Advance(1000 * 1024);
    m_application->m_onUpdate = [&](std::uint32_t frame) {
        if (frame == 2)
            m_clock->Advance(20 * 1024);
        if (frame == 5)
            m_platform->PostQuitMessage(0);
    };
    m_application->Run();
    EXPECT_EQ(Lines("update").size(), 5u);
    EXPECT_EQ(Lines("render"), (std::vector<std::string> {"render 1", "render 2", "render 4", "render 5"}));
}

TEST_F(FrameLoopTest, QuitPostedDuringAFrameEndsTheRunBeforeTheNext)
{
    m_application->m_onUpdate = [&](std::uint32_t frame) {
        if (frame == 3)
            m_application->PostMessage(CWindowMessage::Of(WindowMessage::Close));
    };
    EXPECT_EQ(m_application->Run(), 0);
    EXPECT_EQ(Lines("update").size(), 3u);
}

TEST_F(FrameLoopTest, ScriptedClickIsPressedForOneFrameWhereTheCursorIs)
{
    // The cursor moves and the button goes down in frame 2, the press releases it in frame 3, and
    // the wheel notch comes in frame 4.
    Script("2 move 100 50\n2 press 1\n4 wheel -1\n", 5);
    struct CSeen {
        bool m_pressed, m_down, m_released, m_wheel;
        platform::CIntPoint m_cursor;
    };
    std::vector<CSeen> seen;
    m_application->m_onUpdate = [&](std::uint32_t) {
        CInput& input = *m_application->m_input;
        seen.push_back({input.IsPressed(vk::LeftButton), input.IsDown(vk::LeftButton), input.IsReleased(vk::LeftButton),
            input.IsPressed(vk::WheelDown), input.GetClientCursor()});
    };
    m_application->Run();
    ASSERT_EQ(seen.size(), 5u);
    // seen[0] is frame 1, before anything is scripted.
    EXPECT_FALSE(seen[0].m_down);
    EXPECT_TRUE(seen[1].m_pressed);
    EXPECT_EQ(seen[1].m_cursor, (platform::CIntPoint {100, 50}));
    EXPECT_TRUE(seen[2].m_released);
    EXPECT_FALSE(seen[2].m_down);
    EXPECT_TRUE(seen[3].m_wheel);
    // The notch answers only in frame 4; frame 5 sees no wheel.
    EXPECT_FALSE(seen[4].m_wheel);
}

TEST_F(FrameLoopTest, ScriptedCloseEndsTheRunBeforeItsFrame)
{
    // With no frame limit, only the scripted close ends the run, and it comes before frame 3's
    // update.
    Script("3 close\n", std::nullopt);
    EXPECT_EQ(m_application->Run(), 0);
    EXPECT_EQ(Lines("update").size(), 2u);
    EXPECT_EQ(Lines("close").size(), 1u);
}

TEST_F(FrameLoopTest, FrameLimitZeroEndsBeforeTheFirstFrame)
{
    // A limit of zero closes before any frame is updated, still going through Close and Destroy.
    Script("", 0);
    m_application->Run();
    EXPECT_TRUE(Lines("update").empty());
    EXPECT_EQ(Lines("destroy").size(), 1u);
}

TEST_F(FrameLoopTest, ScreenshotsAreTakenAfterTheirFrameIsDrawn)
{
    // Both requests for frame 2 are taken in the order given; frame 9 lies beyond the 4-frame
    // limit and is never reached.
    CRunScript& script = Script("", 4, {{2, "a.png"}, {4, "b.png"}, {2, "c.png"}, {9, "never.png"}});
    std::vector<std::string> taken;
    script.SetScreenshotSink([&](std::uint32_t frame, const std::string& file) {
        taken.push_back(std::to_string(frame) + " " + file + " after " + m_application->m_log.back());
        // The sink reports success only for b.png, so the script counts as failed, and the
        // unwritten screenshots report true.
        return file == "b.png";
    });
    m_application->Run();
    EXPECT_EQ(taken,
        (std::vector<std::string> {"2 a.png after render 2", "2 c.png after render 2", "4 b.png after render 4"}));
    EXPECT_TRUE(script.HasFailed());
    EXPECT_TRUE(script.ReportUnwrittenScreenshots());
}

TEST_F(FrameLoopTest, ObservedRunKeepsEveryFrameEvenWhenIdle)
{
    Script("", 30);
    // The idle flag would allow frames to be left out, but a script with a frame limit needs every
    // frame, so all 30 keep the one-period schedule.
    m_application->m_idle = true;
    m_application->Run();
    ASSERT_EQ(m_application->m_times.size(), 30u);
    for (std::uint32_t frame = 1; frame <= 30; ++frame)
        EXPECT_EQ(m_application->m_times[frame - 1], frame * 17066u / 1024u) << frame;
}

TEST_F(FrameLoopTest, RunScriptNeedsEveryFrameOnlyForWhatGoesByFrameNumbers)
{
    struct CCase {
        const char* name;
        const char* input;
        std::optional<std::uint32_t> frames;
        std::vector<CScreenshotRequest> screenshots;
        bool virtualClock;
        bool needsEveryFrame;
    };
    // Only a run with nothing scripted, no frame limit, no screenshot and no virtual clock may
    // leave out frames.
    const CCase cases[] = {
        {"a plain run", "", std::nullopt, {}, false, false},
        {"scripted input", "2 down 65\n", std::nullopt, {}, false, true},
        {"a frame limit", "", 10, {}, false, true},
        {"a screenshot", "", std::nullopt, {{2, "a.png"}}, false, true},
        {"the virtual clock", "", std::nullopt, {}, true, true},
    };
    for (const CCase& c : cases) {
        CInputScript input;
        std::string error;
        ASSERT_FALSE(input.Parse(c.input, "input", error)) << error;
        CRunScript script(*m_application->GetHandle(), std::move(input), c.frames, c.screenshots);
        if (c.virtualClock)
            script.SetVirtualClock(m_clock, 17066);
        EXPECT_EQ(script.NeedsEveryFrame(), c.needsEveryFrame) << c.name;
    }
}

// A clock on whole milliseconds, like the system's, that the platform below
// moves while the loop waits for messages.
class CMillisecondClock : public ITimeSource {
public:
    std::uint64_t GetTicks() const override { return m_ticks; }
    // Like the system clock, a sleep moves it only by whole milliseconds: 17066 ticks move it
    // 16384.
    void Sleep(std::uint32_t ticks) override { m_ticks += ticks & ~std::uint32_t {1023}; }

    std::uint64_t m_ticks = std::uint64_t {5000} << 10;
};

// The headless platform, with a window system whose one event (a key) comes
// at a set time: waiting for messages passes the clock to that time, or by
// the whole wait when it comes later.
class CWaitingPlatform : public platform::IPlatform {
public:
    CWaitingPlatform(platform::IPlatform& inner, CMillisecondClock& clock) : m_inner(inner), m_clock(clock) { }

    platform::CIntSize GetDesktopSize() const override { return m_inner.GetDesktopSize(); }
    platform::CIntSize GetFrameSize(std::uint32_t style) const override { return m_inner.GetFrameSize(style); }
    std::unique_ptr<platform::IPlatformWindow> CreateWindow(
        const platform::CWindowParameters& parameters, std::string& error) override
    {
        return m_inner.CreateWindow(parameters, error);
    }
    bool PeekMessage(platform::CPostedMessage& message) override
    {
        // Delivering before the peek lets the event be seen at the first peek once the clock has
        // reached its time.
        DeliverWhenDue();
        return m_inner.PeekMessage(message);
    }
    void WaitMessage(std::uint32_t milliseconds) override
    {
        m_waits.push_back(milliseconds);
        // A wait of 100 ms ends 102400 ticks later unless the event is due earlier.
        const std::uint64_t until = m_clock.m_ticks + (std::uint64_t {milliseconds} << 10);
        // An earlier event stops the wait at its time, and std::max keeps an event that is already
        // due from moving the clock back.
        m_clock.m_ticks = m_event && m_eventTicks < until ? std::max(m_clock.m_ticks, m_eventTicks) : until;
    }
    void DispatchMessage(platform::CPostedMessage& message) override { m_inner.DispatchMessage(message); }
    void PostMessage(std::uint32_t windowId, const CWindowMessage& message) override
    {
        m_inner.PostMessage(windowId, message);
    }
    void PostQuitMessage(int exitCode) override { m_inner.PostQuitMessage(exitCode); }
    void ShowMessageBox(platform::IPlatformWindow* owner, std::string_view text, std::string_view caption,
        platform::MessageBoxIcon icon) override
    {
        m_inner.ShowMessageBox(owner, text, caption, icon);
    }

    // Only one event is held at a time; a new one replaces any that has not yet been delivered.
    void ScheduleEvent(std::uint64_t ticks, std::function<void()> deliver)
    {
        m_eventTicks = ticks;
        m_event = std::move(deliver);
    }

    std::vector<std::uint32_t> m_waits;

private:
    void DeliverWhenDue()
    {
        if (m_event && m_clock.m_ticks >= m_eventTicks)
            std::exchange(m_event, nullptr)();
    }

    platform::IPlatform& m_inner;
    CMillisecondClock& m_clock;
    std::uint64_t m_eventTicks = 0;
    std::function<void()> m_event;
};

// The loop in a window on the system clock, where idle frames may be left
// out.
struct CIdleLoop {
    CIdleLoop()
    {
        std::string error;
        m_inner = platform::CreatePlatform(
            platform::CPlatformSettings {platform::PlatformKind::Headless, {1920, 1080}, {0, 0}}, error);
        auto clock = std::make_unique<CMillisecondClock>();
        m_clock = clock.get();
        m_timer = std::make_unique<CTimer>(std::move(clock));
        m_platform = std::make_unique<CWaitingPlatform>(*m_inner, *m_clock);
        // No frame observer is set here, so idle frames may be left out.
        m_application = std::make_unique<CTestApplication>(*m_platform, *m_timer);
    }

    // Milliseconds of each frame after the first one's.
    std::vector<std::uint32_t> FrameOffsets() const
    {
        std::vector<std::uint32_t> offsets;
        for (std::uint32_t time : m_application->m_times)
            offsets.push_back(time - m_application->m_times.front());
        return offsets;
    }

    std::unique_ptr<platform::IPlatform> m_inner;
    CMillisecondClock* m_clock = nullptr;
    std::unique_ptr<CTimer> m_timer;
    std::unique_ptr<CWaitingPlatform> m_platform;
    std::unique_ptr<CTestApplication> m_application;
};

// The frame offsets of a loop that is never idle, for the given number of
// frames.
std::vector<std::uint32_t> BusyFrameOffsets(std::uint32_t frames)
{
    CIdleLoop loop;
    loop.m_application->m_onUpdate = [&](std::uint32_t frame) {
        if (frame == frames)
            loop.m_platform->PostQuitMessage(0);
    };
    loop.m_application->Run();
    // A loop that is never idle paces itself by sleeping, not by waiting for messages.
    EXPECT_TRUE(loop.m_platform->m_waits.empty()) << "a busy loop never waits for messages";
    return loop.FrameOffsets();
}

TEST(IdleFrameLoop, BusyFramesKeepTheirPacing)
{
    // Whole milliseconds of sleep and the carried remainder: each frame
    // within a millisecond of its ideal time, without drift.
    const std::vector<std::uint32_t> offsets = BusyFrameOffsets(61);
    ASSERT_EQ(offsets.size(), 61u);
    for (std::uint32_t frame = 0; frame < offsets.size(); ++frame) {
        // Frame n's ideal time is n × 16.67 ms. With whole-ms readings and the remainder carried,
        // the offset must lie between ideal − 1 and ideal: for frame 3 that is 49 or 50.
        const double ideal = frame * 1000.0 / 60.0;
        EXPECT_LE(offsets[frame], ideal) << frame;
        EXPECT_GE(offsets[frame] + 1.0, ideal) << frame;
    }
}

TEST(IdleFrameLoop, SleepsUntilInputWhichTheNextFrameAnswers)
{
    // The application is idle from frame 2 until a frame has seen the key,
    // which comes the given time after frame 2.
    struct CCase {
        const char* name;
        std::uint32_t keyAfterMilliseconds;
        std::vector<std::uint32_t> frameOffsets;
        std::uint32_t frameAnsweringKey;
        std::vector<std::uint32_t> waits;
    };
    const CCase cases[] = {
        // Before the next frame's time: the frames keep the busy schedule.
        {"key within the frame", 5, BusyFrameOffsets(5), 3, {100}},
        // Later: the frames meanwhile are left out, one runs after each
        // longest wait (100 ms), the key's frame runs at once and the schedule
        // starts anew there, with the next frame a period (16 ms) later.
        {"key after idle frames", 250, {0, 16, 116, 216, 266, 282}, 5, {100, 100, 100}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CIdleLoop loop;
        CTestApplication& application = *loop.m_application;
        std::uint32_t keyFrame = 0;
        application.m_onUpdate = [&](std::uint32_t frame) {
            // The update line is already logged when this runs, so the entry before it is "key 65"
            // only if the key was dispatched in this frame.
            if (keyFrame == 0 && application.m_log.size() >= 2 &&
                application.m_log[application.m_log.size() - 2] == "key 65")
                keyFrame = frame;
            // Idle from frame 2 on until some frame has seen the key.
            application.m_idle = frame >= 2 && keyFrame == 0;
            if (frame == 2) {
                // The key is due the given number of milliseconds after the clock's time at frame
                // 2's update.
                loop.m_platform->ScheduleEvent(loop.m_clock->m_ticks + (std::uint64_t {c.keyAfterMilliseconds} << 10),
                    [&] { application.PostMessage(CWindowMessage::Key(WindowMessage::KeyDown, 65, false)); });
            }
            // The quit comes once the expected number of frames has run.
            if (frame == c.frameOffsets.size())
                loop.m_platform->PostQuitMessage(0);
        };
        EXPECT_EQ(application.Run(), 0);
        EXPECT_EQ(loop.FrameOffsets(), c.frameOffsets);
        EXPECT_EQ(keyFrame, c.frameAnsweringKey);
        EXPECT_EQ(loop.m_platform->m_waits, c.waits);
    }
}

}  // namespace
}  // namespace navarel
