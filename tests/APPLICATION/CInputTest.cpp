/*
 * Tests CInput, the state of each key for a frame, which it builds from an input device. InputTest
 * drives a fake device whose key table, focus and cursor the test sets before each Poll; Poll
 * takes the frame time in milliseconds, and each key then moves through Up, Pressed, Held or
 * Repeating, and Released. WindowInputTest instead injects events into a headless window, so a
 * press and a release that both come between two polls are still seen. Wheel notches, focus, the
 * cursor's mapping to game coordinates and the shared instance are covered too.
 */
#include "APPLICATION/CInput.h"

#include "FakeInputDevice.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navarel {
namespace {

using KeyState = CInput::KeyState;
namespace vk = platform::vk;

class InputTest : public testing::Test {
protected:
    void PollWith(int key, bool down, std::uint32_t now)
    {
        // The key table is set before Poll, which reads it as the frame's key state.
        m_device.m_keys[key] = down;
        m_input.Poll(now);
    }

    test::FakeInputDevice m_device;
    CInput m_input {m_device};
};

TEST_F(InputTest, KeyGoesThroughPressedHeldReleasedUp)
{
    // A key down for two frames is Pressed, then Held; a key down for one frame goes straight from
    // Pressed to Released.
    const struct {
        bool m_down;
        KeyState m_state;
    } frames[] = {
        {false, KeyState::Up},
        {true, KeyState::Pressed},
        {true, KeyState::Held},
        {false, KeyState::Released},
        {false, KeyState::Up},
        {true, KeyState::Pressed},
        {false, KeyState::Released},
        {true, KeyState::Pressed},
    };
    std::uint32_t now = 1000;
    for (const auto& frame : frames) {
        SCOPED_TRACE(now);
        PollWith('A', frame.m_down, now);
        EXPECT_EQ(m_input.GetState('A'), frame.m_state);
        EXPECT_EQ(m_input.IsPressed('A'), frame.m_state == KeyState::Pressed);
        EXPECT_EQ(m_input.IsReleased('A'), frame.m_state == KeyState::Released);
        EXPECT_EQ(m_input.IsDown('A'), frame.m_state == KeyState::Pressed || frame.m_state == KeyState::Held);
        // Frames are 16 ms apart.
        now += 16;
    }
}

TEST_F(InputTest, HeldKeyRepeatsOnItsFirstFrameAndAfterTheDelay)
{
    // Frames 16 ms apart for 600 ms, the key held throughout.
    std::vector<std::uint32_t> repeatingFrames;
    for (std::uint32_t now = 2000; now <= 2600; now += 16) {
        PollWith('A', true, now);
        if (m_input.IsRepeat('A'))
            repeatingFrames.push_back(now - 2000);
    }
    ASSERT_FALSE(repeatingFrames.empty());
    EXPECT_EQ(repeatingFrames.front(), 0u);
    // Every frame from the first one more than 500 ms after the press.
    std::vector<std::uint32_t> expected = {0};
    // The first 16-ms frame past the 500 ms delay is 512 ms after the press, and each frame from
    // there on repeats.
    for (std::uint32_t elapsed = 512; elapsed <= 600; elapsed += 16)
        expected.push_back(elapsed);
    EXPECT_EQ(repeatingFrames, expected);
}

TEST_F(InputTest, RepeatDelayHoldsAcrossTheClockWrapping)
{
    PollWith('A', true, 0xFFFFFF00u);
    // From 0xFFFFFF00 to 0 is 256 ms and 0xF4 adds 244, so 500 ms pass across the wrap, which is
    // not yet past the delay.
    PollWith('A', true, 0x000000F4u);  // 500 ms later
    EXPECT_EQ(m_input.GetState('A'), KeyState::Held);
    PollWith('A', true, 0x000000F5u);
    // 501 ms is past the delay, so the held key now repeats.
    EXPECT_EQ(m_input.GetState('A'), KeyState::Repeating);
}

TEST_F(InputTest, EachWheelNotchAnswersOneQuery)
{
    m_input.AddWheel(CInput::WheelDirection::Down);
    m_input.Poll(100);  // polling leaves the notch alone
    EXPECT_FALSE(m_input.IsPressed(vk::WheelUp));
    EXPECT_FALSE(m_input.IsReleased(vk::WheelDown));
    // A notch answers the IsPressed that finds it; IsPressed for the other direction and
    // IsReleased leave it alone.
    EXPECT_TRUE(m_input.IsPressed(vk::WheelDown));
    // The notch has been used, so asking again answers false.
    EXPECT_FALSE(m_input.IsPressed(vk::WheelDown));
    EXPECT_FALSE(m_input.IsDown(vk::WheelDown));

    m_input.AddWheel(CInput::WheelDirection::Up);
    // IsDown answers a new notch too, but a notch never repeats.
    EXPECT_TRUE(m_input.IsDown(vk::WheelUp));
    EXPECT_FALSE(m_input.IsRepeat(vk::WheelUp));
}

TEST_F(InputTest, NothingAnswersWithoutFocus)
{
    PollWith('A', true, 100);
    m_device.m_focus = false;
    // Without focus the queries answer false, while GetState still gives the polled state.
    EXPECT_FALSE(m_input.IsPressed('A'));
    EXPECT_FALSE(m_input.IsDown('A'));
    EXPECT_EQ(m_input.GetState('A'), KeyState::Pressed);
    m_device.m_focus = true;
    EXPECT_TRUE(m_input.IsPressed('A'));
}

TEST_F(InputTest, LeftAndRightButtonsAnswerOnlyWithTheCursorInTheClientArea)
{
    // The middle button answers wherever the cursor is; left and right answer only inside the
    // client area, whose edges 0 and 640, 0 and 480 count as inside.
    m_device.m_keys[vk::LeftButton] = m_device.m_keys[vk::RightButton] = m_device.m_keys[vk::MiddleButton] = true;
    const struct {
        platform::CIntPoint m_cursor;
        bool m_inside;
    } cases[] = {
        {{0, 0}, true},
        {{640, 480}, true},
        {{320, 240}, true},
        {{-1, 5}, false},
        {{641, 5}, false},
        {{5, 481}, false},
        {{5, -1}, false},
    };
    std::uint32_t now = 100;
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.m_cursor.x << "," << test.m_cursor.y);
        m_device.m_cursor = test.m_cursor;
        m_input.Poll(now += 16);
        EXPECT_EQ(m_input.IsCursorInClient(), test.m_inside);
        EXPECT_EQ(m_input.IsDown(vk::LeftButton), test.m_inside);
        EXPECT_EQ(m_input.IsDown(vk::RightButton), test.m_inside);
        EXPECT_TRUE(m_input.IsDown(vk::MiddleButton));
    }
}

TEST_F(InputTest, CodesOutsideTheTableAnswerFalse)
{
    // Codes outside the table answer as a key that is up.
    for (int key : {-1, 256, 100000}) {
        EXPECT_FALSE(m_input.IsDown(key));
        EXPECT_FALSE(m_input.IsReleased(key));
        EXPECT_EQ(m_input.GetState(key), KeyState::Up);
    }
}

TEST_F(InputTest, CursorIsMappedToTheGameScreenOncePerFrame)
{
    // A logical point is (client − offset) × scale, rounded half up: (111 − 10) × 0.5 = 50.5 gives
    // 51.
    m_input.SetScreenMapping(0.5f, 10.0f, 20.0f);
    const struct {
        platform::CIntPoint m_client;
        platform::CIntPoint m_logical;
    } cases[] = {
        {{111, 61}, {51, 21}},  // (111 - 10) * 0.5 = 50.5 rounds up
        {{110, 60}, {50, 20}}, {{109, 59}, {50, 20}},  // 49.5 rounds up
        {{0, 0}, {-5, -10}},  // -5 and -10 exactly: floor(-4.5), floor(-9.5)
    };
    std::uint32_t now = 100;
    for (const auto& test : cases) {
        m_device.m_cursor = test.m_client;
        m_input.Poll(now += 16);
        EXPECT_EQ(m_input.GetCursor(), test.m_logical);
        EXPECT_EQ(m_input.GetClientCursor(), test.m_client);
    }
    // Within a frame the cursor stays as read first.
    m_device.m_cursor = {500, 500};
    EXPECT_EQ(m_input.GetClientCursor(), (platform::CIntPoint {0, 0}));
}

TEST_F(InputTest, SetCursorMovesTheSystemCursorToTheClientPosition)
{
    m_input.SetScreenMapping(0.5f, 10.0f, 20.0f);
    // 51 and 21 map back to 51 / 0.5 + 10 = 112 and 21 / 0.5 + 20 = 62.
    m_input.SetCursor(51, 21);
    EXPECT_EQ(m_device.m_cursor, (platform::CIntPoint {112, 62}));
    m_input.SetScreenMapping(0.0f, 0.0f, 0.0f);
    m_input.SetCursor(1, 1);  // a mapping without scale moves nothing
    EXPECT_EQ(m_device.m_cursor, (platform::CIntPoint {112, 62}));
}

// The input state of a headless window, whose keys follow the input events
// as the window system delivers them between two polls.
class WindowInputTest : public testing::Test {
protected:
    WindowInputTest()
    {
        std::string error;
        m_platform = platform::CreatePlatform({.m_kind = platform::PlatformKind::Headless}, error);
        m_window = m_platform->CreateWindow({{0, 0, 640, 480}, platform::style::Popup, "input"}, error);
        m_window->Show();
        // The cursor starts inside the client area, where the left button answers.
        m_window->Inject(platform::CInputEvent::Move({10, 10}));
        m_input = std::make_unique<CInput>(*m_window);
    }

    void Down(int key) { m_window->Inject(platform::CInputEvent::Key(platform::InputEventType::KeyDown, key)); }
    void Up(int key) { m_window->Inject(platform::CInputEvent::Key(platform::InputEventType::KeyUp, key)); }
    // Polls the next frame and returns the key's state.
    KeyState PollFor(int key)
    {
        // Each poll is a frame 17 ms after the last.
        m_input->Poll(m_now += 17);
        return m_input->GetState(key);
    }

    std::unique_ptr<platform::IPlatform> m_platform;
    std::unique_ptr<platform::IPlatformWindow> m_window;
    std::unique_ptr<CInput> m_input;
    std::uint32_t m_now = 1000;
};

TEST_F(WindowInputTest, PressAndReleaseBetweenTwoPollsArePressedThenReleased)
{
    // A quick tap of Enter, a click and a tap of the left Shift (which holds
    // the generic Shift too), each over before the next poll.
    for (const int key : {int(vk::Return), int(vk::LeftButton), int(vk::Shift)}) {
        SCOPED_TRACE(key);
        // The generic Shift is checked by tapping the left Shift.
        const int tapped = key == vk::Shift ? vk::LeftShift : key;
        Down(tapped);
        Up(tapped);
        EXPECT_EQ(PollFor(key), KeyState::Pressed);
        EXPECT_TRUE(m_input->IsPressed(key));
        EXPECT_EQ(PollFor(key), KeyState::Released);
        EXPECT_EQ(PollFor(key), KeyState::Up);
    }
}

TEST_F(WindowInputTest, HeldKeyReleasedAndPressedAgainBetweenPollsIsANewPress)
{
    Down('A');
    EXPECT_EQ(PollFor('A'), KeyState::Pressed);
    EXPECT_EQ(PollFor('A'), KeyState::Held);
    // The window system repeats a held key; that is not a new press.
    m_window->Inject([] {
        platform::CInputEvent repeat = platform::CInputEvent::Key(platform::InputEventType::KeyDown, 'A');
        repeat.m_repeat = true;
        return repeat;
    }());
    EXPECT_EQ(PollFor('A'), KeyState::Held);
    Up('A');
    // An up and a down both before the same poll count as a new press, not as a key held on.
    Down('A');
    EXPECT_EQ(PollFor('A'), KeyState::Pressed);
    EXPECT_EQ(PollFor('A'), KeyState::Held);
    Up('A');
    EXPECT_EQ(PollFor('A'), KeyState::Released);
    EXPECT_EQ(PollFor('A'), KeyState::Up);
}

TEST(InputInstance, CreatedForADeviceAndDeletedAtTheEnd)
{
    test::FakeInputDevice device;
    // No instance exists until CreateInstance, and DeleteInstance leaves none again.
    EXPECT_EQ(CInput::GetInstance(), nullptr);
    CInput& input = CInput::CreateInstance(device);
    EXPECT_EQ(CInput::GetInstance(), &input);
    CInput::DeleteInstance();
    EXPECT_EQ(CInput::GetInstance(), nullptr);
}

}  // namespace
}  // namespace navarel
