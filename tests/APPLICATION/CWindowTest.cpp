/*
 * Drives CGameWindow on a headless platform whose desktop and frame size are fixed, so every
 * position and size can be worked out by hand. Each test creates a window, injects input or posts
 * messages, and then Pump dispatches the queue. Dispatch passes each message to the window
 * procedure and then to the message hooks. Create and CreateFitting return false on success. The
 * tests cover centring and fitting, class-name registration and the main-window pointer, hook
 * order, close handling, aspect-locked sizing, full screen and style changes.
 */
#include "APPLICATION/CGameWindow.h"

#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace navarel {
namespace {

using platform::CIntSize;
using platform::CWindowMessage;
using platform::CWindowRect;
using platform::WindowMessage;
namespace style = platform::style;

// A 1024 by 768 desktop whose framed windows have a frame of 8 by 30.
class WindowTest : public testing::Test {
protected:
    WindowTest()
    {
        std::string error;
        m_platform = platform::CreatePlatform(
            platform::CPlatformSettings {platform::PlatformKind::Headless, {1024, 768}, {8, 30}}, error);
    }

    // Returns the window's Create result, which is false on success; both coordinates are Centred.
    bool Create(CGameWindow& window, int width, int height, std::uint32_t bits, const char* className = "Navarel")
    {
        return window.Create(CWindow::Centred, CWindow::Centred, width, height, 1, className, "", bits, 1, nullptr);
    }

    // Dispatches everything queued; true when the quit message came.
    bool Pump()
    {
        platform::CPostedMessage message;
        while (m_platform->PeekMessage(message)) {
            // The quit message is not dispatched, and anything queued after it stays in the queue.
            if (message.m_quit)
                return true;
            m_platform->DispatchMessage(message);
        }
        return false;
    }

    std::unique_ptr<platform::IPlatform> m_platform;
};

TEST_F(WindowTest, CreateCentresTheWindowWithItsFrame)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 640, 480, style::FixedFrame));
    // The outer size is 640+8 by 480+30, which is 648 by 510. So X is (1024-648)/2 = 188, Y is
    // (768-510)/2 = 129, and the outer rect runs from 188,129 to 836,639.
    EXPECT_EQ(window.GetX(), (1024 - 648) / 2);
    EXPECT_EQ(window.GetY(), (768 - 510) / 2);
    EXPECT_EQ(window.GetFrameWidth(), 8);
    EXPECT_EQ(window.GetFrameHeight(), 30);
    // Create adds ClipChildren to the style it was given.
    EXPECT_EQ(window.GetStyle(), style::FixedFrame | style::ClipChildren);
    EXPECT_FLOAT_EQ(window.GetAspectRatio(), 640.0f / 480.0f);
    ASSERT_NE(window.GetHandle(), nullptr);
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {188, 129, 836, 639}));
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {640, 480}));
    EXPECT_TRUE(window.GetHandle()->IsVisible());
    EXPECT_EQ(CWindow::GetMainWindow(), &window);
}

TEST_F(WindowTest, WindowWithoutSizeCoversTheDesktop)
{
    CGameWindow window(*m_platform);
    // A zero width and height make the whole desktop the client area.
    ASSERT_FALSE(Create(window, 0, 0, style::Popup));
    EXPECT_EQ(window.GetX(), 0);
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {1024, 768}));
    EXPECT_EQ(window.GetWidth(), 1024);
}

TEST_F(WindowTest, CreateFailsWhenLargerThanTheDesktopAndCreateFittingShrinks)
{
    CGameWindow window(*m_platform);
    // A 1280-wide window cannot fit on a 1024-wide desktop, so Create returns true and leaves no
    // handle.
    EXPECT_TRUE(Create(window, 1280, 720, style::FixedFrame));
    EXPECT_EQ(window.GetHandle(), nullptr);

    ASSERT_FALSE(window.CreateFitting(
        CWindow::Centred, CWindow::Centred, 1280, 720, 1, "Navarel", "", style::FixedFrame, 1, nullptr));
    EXPECT_EQ(window.GetX(), 0);
    EXPECT_EQ(window.GetY(), 98);
    // CreateFitting narrows the client to 1024-8 = 1016 and keeps the 1280:720 shape:
    // 1016*720/1280 = 571.5, which comes out as 572.
    EXPECT_EQ(window.GetWidth(), 1016);
    EXPECT_EQ(window.GetHeight(), 572);
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {0, 98, 1024, 700}));
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {1016, 572}));
}

TEST_F(WindowTest, CreateFittingKeepsAWindowThatFits)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(window.CreateFitting(CWindow::Centred, 5, 800, 600, 1, "Navarel", "", style::Popup, 1, nullptr));
    // A popup has no frame, so it fits as asked: x is (1024-800)/2 = 112, and the given y of 5
    // stays.
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {112, 5, 912, 605}));
}

TEST_F(WindowTest, ClassNameIsRegisteredWhileTheWindowIsOpen)
{
    CGameWindow first(*m_platform);
    CGameWindow second(*m_platform);
    ASSERT_FALSE(Create(first, 320, 240, style::FixedFrame));
    // The class name stays taken while first is open, and an empty name is refused as well; only a
    // different name works.
    EXPECT_TRUE(Create(second, 320, 240, style::FixedFrame));
    EXPECT_TRUE(Create(second, 320, 240, style::FixedFrame, ""));
    EXPECT_FALSE(Create(second, 320, 240, style::FixedFrame, "Other"));
    EXPECT_EQ(CWindow::GetMainWindow(), &first);

    first.Destroy();
    EXPECT_TRUE(first.GetClassName().empty());
    // Destroying the main window clears its class name and passes the main-window role to the
    // other open window.
    EXPECT_EQ(CWindow::GetMainWindow(), &second);
    EXPECT_FALSE(Create(first, 320, 240, style::FixedFrame));
}

TEST_F(WindowTest, HooksRunInKeyOrderUntilOneHandlesTheMessage)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 320, 240, style::FixedFrame));
    std::vector<int> calls;
    window.AddMessageHook(20, [&](CWindowMessage&) {
        calls.push_back(20);
        return false;
    });
    window.AddMessageHook(30, [&](CWindowMessage&) {
        calls.push_back(30);
        return true;
    });
    window.AddMessageHook(10, [&](CWindowMessage&) {
        calls.push_back(10);
        // Removing itself while it runs is safe.
        window.RemoveMessageHook(10);
        return true;
    });
    window.GetHandle()->Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, 'A'));
    window.GetHandle()->Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, 'B'));
    Pump();
    // Hooks run in ascending key order; returning true passes the message on and false stops it.
    // For 'A', hook 10 removes itself and passes on, then hook 20 stops the message, so hook 30
    // never runs. For 'B', only hook 20 runs.
    EXPECT_EQ(calls, (std::vector<int> {10, 20, 20}));
}

// Handles key messages itself; the hooks never see them.
class CKeyEatingWindow : public CGameWindow {
public:
    using CGameWindow::CGameWindow;
    bool WindowProc(CWindowMessage& message) override
    {
        // Returning false counts as handled, so no hook runs for a key-down.
        if (message.m_message == WindowMessage::KeyDown)
            return false;
        return CGameWindow::WindowProc(message);
    }
};

TEST_F(WindowTest, HandledByTheWindowProcedureMeansNoHooks)
{
    CKeyEatingWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 320, 240, style::FixedFrame));
    int hookCalls = 0;
    window.AddMessageHook(1, [&](CWindowMessage&) {
        ++hookCalls;
        return true;
    });
    window.GetHandle()->Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, 'A'));
    window.GetHandle()->Inject(platform::CInputEvent::Of(platform::InputEventType::Close));
    Pump();
    EXPECT_EQ(hookCalls, 2);  // Close, then the Destroy it led to
}

TEST_F(WindowTest, UnhandledCloseAndAltF4LeadToDestroy)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 320, 240, style::FixedFrame));
    std::vector<WindowMessage> seen;
    window.AddMessageHook(1, [&](CWindowMessage& message) {
        seen.push_back(message.m_message);
        return true;
    });
    platform::IPlatformWindow& handle = *window.GetHandle();
    handle.Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, platform::vk::LeftAlt));
    handle.Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, platform::vk::F4));
    Pump();
    // The hook passes everything on, so default handling turns Alt+F4 into Close and the unhandled
    // Close into Destroy. Both key-downs arrive as SystemKeyDown.
    EXPECT_EQ(seen,
        (std::vector<WindowMessage> {
            WindowMessage::SystemKeyDown, WindowMessage::SystemKeyDown, WindowMessage::Close, WindowMessage::Destroy}));
}

TEST_F(WindowTest, FixedAspectCorrectsSizingOnlyWhenOn)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(window.Create(100, 100, 640, 480, 1, "Navarel", "", style::ResizableFrame, 1, nullptr));
    const auto propose = [&](CWindowRect rect) {
        m_platform->PostMessage(window.GetHandle()->GetId(), CWindowMessage::Sizing(platform::SizingEdge::Right, rect));
        Pump();
        return window.GetHandle()->GetOuterRect();
    };

    window.SetFixedAspect(true);
    // With the aspect fixed, the proposed client width is 908-100-8 = 800, which gives a height of
    // 800*480/640 = 600. The bottom therefore becomes 100+600+30 = 730.
    EXPECT_EQ(propose({100, 100, 908, 610}), (CWindowRect {100, 100, 908, 730}));
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {800, 600}));

    window.SetFixedAspect(false);
    // With the aspect unlocked, the proposed rect is taken as it is.
    EXPECT_EQ(propose({100, 100, 700, 610}), (CWindowRect {100, 100, 700, 610}));
}

TEST_F(WindowTest, FullScreenCoversTheDesktopAndReturnsToTheWindow)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(window.Create(100, 60, 640, 480, 1, "Navarel", "", style::FixedFrame, 1, nullptr));
    window.ToggleFullScreen();
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(window.GetX(), 0);
    EXPECT_EQ(window.GetY(), 0);
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {1024, 768}));

    window.ToggleFullScreen();
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(window.GetX(), 100);
    // Leaving full screen restores the saved placement: 648 by 510 from 100,60.
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {100, 60, 748, 570}));
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {640, 480}));

    std::vector<CIntSize> sizes;
    window.AddMessageHook(1, [&](CWindowMessage& message) {
        if (message.m_message == WindowMessage::Size)
            sizes.push_back(message.m_clientSize);
        return true;
    });
    Pump();
    // The Size messages from both toggles wait in the queue, in order, until this Pump.
    EXPECT_EQ(sizes, (std::vector<CIntSize> {{1024, 768}, {640, 480}}));
}

TEST_F(WindowTest, SetPositionAndStyleGivesTheClientSizeForTheNewStyle)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 640, 480, style::ResizableFrame));
    window.SetPositionAndStyle(CWindow::Centred, 10, 640, 480, window.GetStyle() & ~0x00050000u);
    EXPECT_EQ(window.GetStyle(), style::FixedFrame | style::ClipChildren);
    // A centred x gives 188 again. The client stays 640 by 480 under the new frame, so the outer
    // box is 648 by 510 starting at y 10.
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {188, 10, 836, 520}));
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {640, 480}));

    window.SetPositionAndStyle(0, 0, 800, 600, style::Popup);
    // A popup has no frame, so its client and outer sizes match.
    EXPECT_EQ(window.GetFrameWidth(), 0);
    EXPECT_EQ(window.GetHandle()->GetClientSize(), (CIntSize {800, 600}));
    // Full screen returns to the last placement.
    window.ToggleFullScreen();
    window.ToggleFullScreen();
    EXPECT_EQ(window.GetHandle()->GetOuterRect(), (CWindowRect {0, 0, 800, 600}));
}

TEST_F(WindowTest, TitleAndCursorReachTheWindow)
{
    CGameWindow window(*m_platform);
    ASSERT_FALSE(Create(window, 320, 240, style::FixedFrame));
    window.SetTitle("ゲーム");
    window.SetCursorVisible(false);
    // The title comes back as the same UTF-8 bytes.
    EXPECT_EQ(window.GetHandle()->GetTitle(), "ゲーム");
    EXPECT_FALSE(window.GetHandle()->IsCursorVisible());
}

}  // namespace
}  // namespace navarel
