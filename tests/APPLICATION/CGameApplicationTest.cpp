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

#include <functional>
#include <string>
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
        EXPECT_FALSE(Create(0, 0, 640, 480, 1, "Test", "", platform::style::FixedFrame, 1, nullptr));
        m_input = std::make_unique<CInput>(*GetHandle());
    }

    bool WindowProc(CWindowMessage& message) override
    {
        switch (message.m_message) {
        case WindowMessage::Close:
            m_log.push_back("close");
            PostMessage(CWindowMessage::Of(WindowMessage::Destroy));
            return false;
        case WindowMessage::Destroy:
            m_log.push_back("destroy");
            GetPlatform().PostQuitMessage(0);
            return false;
        case WindowMessage::KeyDown: m_log.push_back("key " + std::to_string(message.m_key)); return false;
        case WindowMessage::MouseWheel:
            m_input->AddWheel(message.m_wheelDelta > 0 ? CInput::WheelDirection::Up : CInput::WheelDirection::Down);
            return false;
        default: return CGameWindow::WindowProc(message);
        }
    }

    void Update() override
    {
        m_input->Poll(GetFps().GetLastMilliseconds());
        m_times.push_back(GetFps().GetLastMilliseconds());
        m_log.push_back("update " + std::to_string(GetFrameNumber()));
        if (m_onUpdate)
            m_onUpdate(GetFrameNumber());
    }
    void Render() override { m_log.push_back("render " + std::to_string(GetFrameNumber())); }

    // Forwarded to a run script when one is set, logged either way.
    void BeforeFrame(std::uint32_t frame) override
    {
        m_log.push_back("before " + std::to_string(frame));
        if (m_script)
            m_script->BeforeFrame(frame);
    }
    void AfterFrame(std::uint32_t frame) override
    {
        if (m_script)
            m_script->AfterFrame(frame);
        m_log.push_back("after " + std::to_string(frame));
    }

    std::unique_ptr<CInput> m_input;
    CRunScript* m_script = nullptr;
    std::function<void(std::uint32_t frame)> m_onUpdate;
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
        m_application->SetFrameObserver(m_application.get());
    }

    // A run script of the input text and options, observed by the
    // application, with the headless clock.
    CRunScript& Script(
        const char* input, std::optional<std::uint32_t> frames, std::vector<CScreenshotRequest> screenshots = {})
    {
        CInputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(input, "input", error)) << error;
        m_script = std::make_unique<CRunScript>(
            *m_application->GetHandle(), std::move(script), frames, std::move(screenshots));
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
    EXPECT_EQ(Lines("render").size(), 60u);
}

TEST_F(FrameLoopTest, EachFrameIsAnnouncedPumpedUpdatedRenderedAndReported)
{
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
    EXPECT_FALSE(seen[0].m_down);
    EXPECT_TRUE(seen[1].m_pressed);
    EXPECT_EQ(seen[1].m_cursor, (platform::CIntPoint {100, 50}));
    EXPECT_TRUE(seen[2].m_released);
    EXPECT_FALSE(seen[2].m_down);
    EXPECT_TRUE(seen[3].m_wheel);
    EXPECT_FALSE(seen[4].m_wheel);
}

TEST_F(FrameLoopTest, ScriptedCloseEndsTheRunBeforeItsFrame)
{
    Script("3 close\n", std::nullopt);
    EXPECT_EQ(m_application->Run(), 0);
    EXPECT_EQ(Lines("update").size(), 2u);
    EXPECT_EQ(Lines("close").size(), 1u);
}

TEST_F(FrameLoopTest, FrameLimitZeroEndsBeforeTheFirstFrame)
{
    Script("", 0);
    m_application->Run();
    EXPECT_TRUE(Lines("update").empty());
    EXPECT_EQ(Lines("destroy").size(), 1u);
}

TEST_F(FrameLoopTest, ScreenshotsAreTakenAfterTheirFrameIsDrawn)
{
    CRunScript& script = Script("", 4, {{2, "a.png"}, {4, "b.png"}, {2, "c.png"}, {9, "never.png"}});
    std::vector<std::string> taken;
    script.SetScreenshotSink([&](std::uint32_t frame, const std::string& file) {
        taken.push_back(std::to_string(frame) + " " + file + " after " + m_application->m_log.back());
        return file == "b.png";
    });
    m_application->Run();
    EXPECT_EQ(taken,
        (std::vector<std::string> {"2 a.png after render 2", "2 c.png after render 2", "4 b.png after render 4"}));
    EXPECT_TRUE(script.HasFailed());
    EXPECT_TRUE(script.ReportUnwrittenScreenshots());
}

}  // namespace
}  // namespace navarel
