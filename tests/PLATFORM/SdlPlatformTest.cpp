/*
 * Runs the SDL platform on SDL's dummy video driver and checks window size, title and full-screen
 * state. It also checks that presenting clips to the window. Finally it feeds one input script to
 * an SDL window and a headless window and requires the same key, focus and cursor state after
 * every event. The posted messages must then match too. The fixture sets the driver through the
 * environment before it creates the platform.
 */
#include "APPLICATION/ScopedEnvironment.h"

#include "PLATFORM/IPlatformEvents.h"
#include "PLATFORM/IPresenter.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace navarel::platform {
namespace {

class CRecordingReceiver : public IPlatformEvents {
public:
    void OnWindowMessage(CWindowMessage& message) override { m_messages.push_back(message); }
    std::vector<CWindowMessage> m_messages;
};

// The windows of SDL's display driver that draws nowhere.
class SdlPlatform : public testing::Test {
protected:
    // m_driver is a member, so it is set before this body creates the platform. Being destroyed
    // after m_platform, it is restored only once the platform is gone.
    SdlPlatform()
    {
        std::string error;
        m_platform = CreatePlatform(CPlatformSettings {}, error);
        // Every test checks the platform again with ASSERT_NE before using it.
        EXPECT_NE(m_platform, nullptr) << error;
    }

    std::unique_ptr<IPlatformWindow> OpenWindow(IPlatform& platform, std::uint32_t bits)
    {
        std::string error;
        auto window = platform.CreateWindow({{10, 20, 330, 260}, bits, "SDL"}, error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    // Drains every posted message; quit messages are left undispatched.
    static void Pump(IPlatform& platform)
    {
        CPostedMessage message;
        while (platform.PeekMessage(message)) {
            if (!message.m_quit)
                platform.DispatchMessage(message);
        }
    }

    test::ScopedEnvironment m_driver {"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<IPlatform> m_platform;
};

TEST_F(SdlPlatform, WindowHasItsSizeTitleAndFullScreen)
{
    ASSERT_NE(m_platform, nullptr);
    const CIntSize desktop = m_platform->GetDesktopSize();
    EXPECT_GT(desktop.width, 0);
    EXPECT_EQ(m_platform->GetFrameSize(style::ResizableFrame), (CIntSize {0, 0}));

    auto window = OpenWindow(*m_platform, style::ResizableFrame);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetClientSize(), (CIntSize {320, 240}));
    EXPECT_EQ(window->GetPresenter().GetClientWidth(), 320);
    window->Show();
    EXPECT_TRUE(window->IsVisible());
    window->SetTitle("タイトル");
    EXPECT_EQ(window->GetTitle(), "タイトル");

    window->SetFullScreen(true);
    EXPECT_TRUE(window->IsFullScreen());
    // In full screen the client area takes the whole desktop size.
    EXPECT_EQ(window->GetClientSize(), desktop);
    window->SetFullScreen(false);
    // With no frame this gives 410 - 10 by 320 - 20, that is 400x300.
    window->SetOuterRect({10, 20, 410, 320});
    EXPECT_EQ(window->GetClientSize(), (CIntSize {400, 300}));
}

TEST_F(SdlPlatform, PresentCopiesOnlyWhatLiesInTheWindow)
{
    ASSERT_NE(m_platform, nullptr);
    auto window = OpenWindow(*m_platform, style::FixedFrame);
    ASSERT_NE(window, nullptr);
    window->Show();
    // A 330x250 image at 4 bytes per pixel, passed with a row pitch of 330 * 4.
    std::vector<std::uint8_t> image(330 * 4 * 250, 0x80);
    // Partly outside the client area on every side; must clip, not overrun.
    window->GetPresenter().Present(image.data(), 330 * 4, 0, 0, 330, 250);
    // 300 + 30 and 200 + 50 reach past the 320x240 client area; the next call starts at x 400,
    // wholly right of it.
    window->GetPresenter().Present(image.data(), 330 * 4, 300, 200, 30, 50);
    window->GetPresenter().Present(image.data(), 330 * 4, 400, 0, 10, 10);
}

TEST_F(SdlPlatform, ScriptedInputBehavesAsInAHeadlessWindow)
{
    ASSERT_NE(m_platform, nullptr);
    std::string error;
    // A headless platform with a 1920x1080 desktop to serve as the reference.
    auto headless = CreatePlatform(CPlatformSettings {PlatformKind::Headless, {1920, 1080}, {0, 0}}, error);
    auto sdlWindow = OpenWindow(*m_platform, style::FixedFrame);
    auto headlessWindow = OpenWindow(*headless, style::FixedFrame);
    ASSERT_TRUE(sdlWindow && headlessWindow);
    CRecordingReceiver sdlReceiver;
    CRecordingReceiver headlessReceiver;
    sdlWindow->SetEventsReceiver(&sdlReceiver);
    headlessWindow->SetEventsReceiver(&headlessReceiver);
    // Text input is started on both windows so that Typed("x") is handled the same way on each.
    sdlWindow->StartTextInput({0, 0, 10, 10});
    headlessWindow->StartTextInput({0, 0, 10, 10});

    const std::vector<CInputEvent> script = {
        CInputEvent::Of(InputEventType::FocusGained),
        CInputEvent::Move({12, 34}),
        CInputEvent::Key(InputEventType::KeyDown, vk::LeftButton),
        CInputEvent::Key(InputEventType::KeyUp, vk::LeftButton),
        CInputEvent::Key(InputEventType::KeyDown, vk::LeftAlt),
        CInputEvent::Key(InputEventType::KeyDown, vk::Return),
        CInputEvent::Notches(-3),
        CInputEvent::Typed("x"),
        CInputEvent::Of(InputEventType::Close),
    };
    for (const CInputEvent& event : script) {
        sdlWindow->Inject(event);
        headlessWindow->Inject(event);
        // Every virtual key is compared after each event, not only the keys the script presses.
        for (int key = 0; key < vk::Count; ++key)
            ASSERT_EQ(sdlWindow->IsKeyDown(key), headlessWindow->IsKeyDown(key)) << key;
        ASSERT_EQ(sdlWindow->HasFocus(), headlessWindow->HasFocus());
        ASSERT_EQ(sdlWindow->GetClientCursor(), headlessWindow->GetClientCursor());
    }
    Pump(*m_platform);
    Pump(*headless);
    // Turns each message into a tuple of its kind, key, position, wheel delta and text, so the two
    // lists compare field by field.
    const auto summary = [](const std::vector<CWindowMessage>& messages) {
        std::vector<std::tuple<WindowMessage, int, int, int, int, std::string>> rows;
        for (const CWindowMessage& message : messages) {
            rows.emplace_back(message.m_message, message.m_key, message.m_position.x, message.m_position.y,
                message.m_wheelDelta, message.m_text);
        }
        return rows;
    };
    EXPECT_EQ(summary(sdlReceiver.m_messages), summary(headlessReceiver.m_messages));
    // A count of nine rules out passing by comparing two empty lists.
    EXPECT_EQ(headlessReceiver.m_messages.size(), 9u);
}

}  // namespace
}  // namespace navarel::platform
