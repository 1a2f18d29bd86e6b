/*
 * Drives the headless platform through injected input events and its message queue. The fixture
 * creates a 1024×768 desktop with an 8×30 frame, one shown window and a receiver that records
 * every dispatched message. Injection changes window state at once (key state, cursor, focus), but
 * messages reach the receiver only when Pump peeks and dispatches them. So tests check state right
 * after injecting and check messages after pumping. A separate test covers FindSizingEdge.
 */
#include "PLATFORM/CPlatformWindowBase.h"
#include "PLATFORM/IPlatformEvents.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowStyle.h"

#include <gtest/gtest.h>

#include <vector>

namespace navarel::platform {
namespace {

// Records every message dispatched to it; optionally corrects Sizing.
class CRecordingReceiver : public IPlatformEvents {
public:
    void OnWindowMessage(CWindowMessage& message) override
    {
        // When a correction is set, a Sizing message's rectangle is overwritten before it is
        // recorded, and the window must then adopt the corrected rectangle.
        if (message.m_message == WindowMessage::Sizing && m_correctSizingTo)
            message.m_rect = *m_correctSizingTo;
        m_messages.push_back(message);
    }

    std::vector<CWindowMessage> m_messages;
    std::optional<CWindowRect> m_correctSizingTo;
};

class HeadlessPlatform : public testing::Test {
protected:
    HeadlessPlatform()
    {
        std::string error;
        // The {8, 30} is the frame of framed windows, which is taken off the outer rect to give
        // the client size.
        m_platform = CreatePlatform(CPlatformSettings {PlatformKind::Headless, {1024, 768}, {8, 30}}, error);
        // The outer rect is 648×510, so with the 8×30 frame the client area is 640×480.
        m_window = m_platform->CreateWindow({{100, 50, 100 + 648, 50 + 510}, style::FixedFrame, "title"}, error);
        m_window->SetEventsReceiver(&m_receiver);
        m_window->Show();
    }

    // Dispatches everything queued; true when the quit message came.
    bool Pump()
    {
        CPostedMessage message;
        // Stops at the quit message without dispatching anything queued after it; a later Pump
        // picks those messages up.
        while (m_platform->PeekMessage(message)) {
            if (message.m_quit)
                return true;
            m_platform->DispatchMessage(message);
        }
        return false;
    }

    void Inject(InputEventType type, int key = 0) { m_window->Inject(CInputEvent::Key(type, key)); }

    std::vector<WindowMessage> TakeMessageKinds()
    {
        Pump();
        std::vector<WindowMessage> kinds;
        for (const CWindowMessage& message : m_receiver.m_messages)
            kinds.push_back(message.m_message);
        // Clears the record, so the next call reports only new messages.
        m_receiver.m_messages.clear();
        return kinds;
    }

    std::unique_ptr<IPlatform> m_platform;
    std::unique_ptr<IPlatformWindow> m_window;
    CRecordingReceiver m_receiver;
};

TEST_F(HeadlessPlatform, WindowHasTheDesktopFrameAndFocusOnceShown)
{
    EXPECT_EQ(m_platform->GetDesktopSize(), (CIntSize {1024, 768}));
    EXPECT_EQ(m_platform->GetFrameSize(style::FixedFrame), (CIntSize {8, 30}));
    // A popup has no frame.
    EXPECT_EQ(m_platform->GetFrameSize(style::Popup), (CIntSize {0, 0}));
    EXPECT_EQ(m_window->GetClientSize(), (CIntSize {640, 480}));
    EXPECT_TRUE(m_window->HasFocus());
    EXPECT_TRUE(m_window->IsVisible());
    EXPECT_EQ(m_window->GetTitle(), "title");
}

TEST_F(HeadlessPlatform, SidedModifiersHoldTheGenericKeyAndMessagesNameIt)
{
    Inject(InputEventType::KeyDown, vk::LeftShift);
    // Pressing one side's Shift also holds the generic Shift.
    EXPECT_TRUE(m_window->IsKeyDown(vk::Shift));
    EXPECT_TRUE(m_window->IsKeyDown(vk::LeftShift));
    EXPECT_FALSE(m_window->IsKeyDown(vk::RightShift));
    Inject(InputEventType::KeyDown, vk::RightShift);
    Inject(InputEventType::KeyUp, vk::LeftShift);
    // The generic Shift stays down while either side is held, and lifts only when both are up.
    EXPECT_TRUE(m_window->IsKeyDown(vk::Shift));
    Inject(InputEventType::KeyUp, vk::RightShift);
    EXPECT_FALSE(m_window->IsKeyDown(vk::Shift));

    Pump();
    // Four side events yield only two messages, and the first is a KeyDown naming the generic
    // Shift rather than either side.
    ASSERT_EQ(m_receiver.m_messages.size(), 2u);
    EXPECT_EQ(m_receiver.m_messages[0].m_message, WindowMessage::KeyDown);
    EXPECT_EQ(m_receiver.m_messages[0].m_key, vk::Shift);
}

TEST_F(HeadlessPlatform, KeysTypedWithAltAreSystemKeys)
{
    Inject(InputEventType::KeyDown, 'A');
    Inject(InputEventType::KeyDown, vk::LeftAlt);
    Inject(InputEventType::KeyDown, vk::Return);
    Inject(InputEventType::KeyUp, vk::LeftAlt);
    Inject(InputEventType::KeyDown, vk::F10);
    Inject(InputEventType::KeyDown, vk::F4);
    Pump();
    // Alt and keys pressed while it is held become SystemKeyDown, and F10 does too after Alt is
    // released, while F4 does not. Alt's release adds no message, so six events give five
    // messages.
    const std::vector<std::pair<WindowMessage, int>> expected = {
        {WindowMessage::KeyDown, 'A'},
        {WindowMessage::SystemKeyDown, vk::Alt},
        {WindowMessage::SystemKeyDown, vk::Return},
        {WindowMessage::SystemKeyDown, vk::F10},
        {WindowMessage::KeyDown, vk::F4},
    };
    ASSERT_EQ(m_receiver.m_messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_receiver.m_messages[i].m_message, expected[i].first);
        EXPECT_EQ(m_receiver.m_messages[i].m_key, expected[i].second);
    }
}

TEST_F(HeadlessPlatform, SecondDownOfAHeldKeyIsARepeat)
{
    Inject(InputEventType::KeyDown, vk::Space);
    Inject(InputEventType::KeyDown, vk::Space);
    Pump();
    // The second down of a key that is still held is marked as a repeat.
    ASSERT_EQ(m_receiver.m_messages.size(), 2u);
    EXPECT_FALSE(m_receiver.m_messages[0].m_repeat);
    EXPECT_TRUE(m_receiver.m_messages[1].m_repeat);
}

TEST_F(HeadlessPlatform, ButtonsAndWheelPostTheirMessagesAtTheCursor)
{
    m_window->Inject(CInputEvent::Move({30, 40}));
    Inject(InputEventType::KeyDown, vk::LeftButton);
    Inject(InputEventType::KeyDown, vk::RightButton);
    Inject(InputEventType::KeyDown, vk::MiddleButton);
    // ExtraButton1 changes key state, but the expected list holds no message for it.
    Inject(InputEventType::KeyDown, vk::ExtraButton1);
    // Minus two notches post two wheel messages of -120 each, and one notch posts one of +120.
    m_window->Inject(CInputEvent::Notches(-2));
    m_window->Inject(CInputEvent::Notches(1));
    // The cursor did not move: no message.
    m_window->Inject(CInputEvent::Move({30, 40}));
    EXPECT_TRUE(m_window->IsKeyDown(vk::ExtraButton1));
    EXPECT_EQ(m_window->GetClientCursor(), (CIntPoint {30, 40}));

    Pump();
    const std::vector<WindowMessage> kinds = {WindowMessage::MouseMove, WindowMessage::LeftButtonDown,
        WindowMessage::RightButtonDown, WindowMessage::MiddleButtonDown, WindowMessage::MouseWheel,
        WindowMessage::MouseWheel, WindowMessage::MouseWheel};
    ASSERT_EQ(m_receiver.m_messages.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(m_receiver.m_messages[i].m_message, kinds[i]) << i;
        EXPECT_EQ(m_receiver.m_messages[i].m_position, (CIntPoint {30, 40})) << i;
    }
    EXPECT_EQ(m_receiver.m_messages[4].m_wheelDelta, -120);
    EXPECT_EQ(m_receiver.m_messages[5].m_wheelDelta, -120);
    EXPECT_EQ(m_receiver.m_messages[6].m_wheelDelta, 120);
}

TEST_F(HeadlessPlatform, CodesThatAreNotKeysChangeNothing)
{
    // 0, the wheel codes, 256 and -1 are not keys: none marks a key down or posts a message.
    for (int key : {0, vk::WheelUp, vk::WheelDown, 256, -1}) {
        Inject(InputEventType::KeyDown, key);
        EXPECT_FALSE(m_window->IsKeyDown(key)) << key;
    }
    EXPECT_TRUE(TakeMessageKinds().empty());
}

TEST_F(HeadlessPlatform, TextArrivesOnlyWhileTextInputIsOn)
{
    // Text typed before StartTextInput or after StopTextInput is dropped; only what is typed while
    // input is on arrives, as one message.
    m_window->Inject(CInputEvent::Typed("before"));
    m_window->StartTextInput({0, 0, 100, 20});
    EXPECT_TRUE(m_window->IsTextInputActive());
    m_window->Inject(CInputEvent::Typed("あい"));
    m_window->StopTextInput();
    m_window->Inject(CInputEvent::Typed("after"));
    Pump();
    ASSERT_EQ(m_receiver.m_messages.size(), 1u);
    EXPECT_EQ(m_receiver.m_messages[0].m_text, "あい");
}

TEST_F(HeadlessPlatform, FocusFollowsFocusEvents)
{
    Inject(InputEventType::FocusLost);
    EXPECT_FALSE(m_window->HasFocus());
    Inject(InputEventType::FocusGained);
    EXPECT_TRUE(m_window->HasFocus());
}

TEST_F(HeadlessPlatform, MessagesKeepTheirOrderAndQuitEndsThePump)
{
    // Close is queued by injection and Destroy by posting, and both must come out in that order
    // before the quit.
    Inject(InputEventType::Close);
    m_platform->PostMessage(m_window->GetId(), CWindowMessage::Of(WindowMessage::Destroy));
    m_platform->PostQuitMessage(0);
    // Injected after the quit, so it sits behind the quit in the queue.
    Inject(InputEventType::KeyDown, 'B');
    EXPECT_TRUE(Pump());
    ASSERT_EQ(m_receiver.m_messages.size(), 2u);
    EXPECT_EQ(m_receiver.m_messages[0].m_message, WindowMessage::Close);
    EXPECT_EQ(m_receiver.m_messages[1].m_message, WindowMessage::Destroy);
    // The key message after the quit stays queued.
    EXPECT_FALSE(Pump());
    // The second Pump dispatches B, which brings the count to three, and meets no further quit.
    EXPECT_EQ(m_receiver.m_messages.size(), 3u);
}

TEST_F(HeadlessPlatform, MessagesOfAClosedWindowAreDropped)
{
    Inject(InputEventType::Close);
    // The window is destroyed with its Close still queued, so Pump must drop that message instead
    // of dispatching it.
    m_window.reset();
    EXPECT_FALSE(Pump());
    EXPECT_TRUE(m_receiver.m_messages.empty());
}

TEST_F(HeadlessPlatform, NewClientSizePostsSizeAndFullScreenCoversTheDesktop)
{
    // An outer 808×630 minus the 8×30 frame gives an 800×600 client.
    m_window->SetOuterRect({0, 0, 808, 630});
    EXPECT_EQ(m_window->GetClientSize(), (CIntSize {800, 600}));
    // A move that keeps the size posts no Size message.
    m_window->SetOuterRect({10, 10, 818, 640});  // moved only
    m_window->SetFullScreen(true);
    // Full screen covers the desktop with no frame, and leaving it restores the rect set before.
    EXPECT_EQ(m_window->GetOuterRect(), (CWindowRect {0, 0, 1024, 768}));
    EXPECT_EQ(m_window->GetClientSize(), (CIntSize {1024, 768}));
    m_window->SetFullScreen(false);
    EXPECT_EQ(m_window->GetOuterRect(), (CWindowRect {10, 10, 818, 640}));
    m_window->SetStyle(style::Popup);
    // The popup style has no frame, so the whole 808×630 outer rect becomes client area.
    EXPECT_EQ(m_window->GetClientSize(), (CIntSize {808, 630}));

    Pump();
    std::vector<CIntSize> sizes;
    for (const CWindowMessage& message : m_receiver.m_messages) {
        ASSERT_EQ(message.m_message, WindowMessage::Size);
        EXPECT_EQ(message.m_size, SizeKind::Restored);
        sizes.push_back(message.m_clientSize);
    }
    // One Size message comes per client size change, each reported as Restored, full screen
    // included.
    const std::vector<CIntSize> expected = {{800, 600}, {1024, 768}, {800, 600}, {808, 630}};
    EXPECT_EQ(sizes, expected);
}

TEST_F(HeadlessPlatform, WindowTakesTheSizingRectangleAsTheProcedureCorrectedIt)
{
    m_receiver.m_correctSizingTo = CWindowRect {100, 50, 808, 600};
    // The proposed rect drags the right edge, and the receiver replaces it with a 708×550 rect.
    m_platform->PostMessage(m_window->GetId(), CWindowMessage::Sizing(SizingEdge::Right, {100, 50, 900, 560}));
    Pump();
    EXPECT_EQ(m_window->GetOuterRect(), (CWindowRect {100, 50, 808, 600}));
    // 708×550 minus the 8×30 frame gives 700×520.
    EXPECT_EQ(m_window->GetClientSize(), (CIntSize {700, 520}));
}

TEST(SizingEdge, FoundFromTheEdgesThatMoved)
{
    const CWindowRect before {100, 100, 500, 400};
    // A corner is reported when two adjacent edges moved, and an unchanged rect gives no edge.
    const struct {
        CWindowRect m_after;
        std::optional<SizingEdge> m_edge;
    } cases[] = {
        {{100, 100, 600, 400}, SizingEdge::Right},
        {{50, 100, 500, 400}, SizingEdge::Left},
        {{100, 50, 500, 400}, SizingEdge::Top},
        {{100, 100, 500, 450}, SizingEdge::Bottom},
        {{50, 50, 500, 400}, SizingEdge::TopLeft},
        {{100, 50, 600, 400}, SizingEdge::TopRight},
        {{50, 100, 500, 450}, SizingEdge::BottomLeft},
        {{100, 100, 600, 450}, SizingEdge::BottomRight},
        {{100, 100, 500, 400}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.m_after.left << "," << test.m_after.top << "," << test.m_after.right
                                        << "," << test.m_after.bottom);
        EXPECT_EQ(FindSizingEdge(before, test.m_after), test.m_edge);
    }
}

}  // namespace
}  // namespace navarel::platform
