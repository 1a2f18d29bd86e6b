// The widget tags in a running engine: text typed into a text field and into
// the IME input, boxes closed by their keys and buttons, sliders made and
// removed. Input goes through the headless window's messages as the
// player's would; the process clock is virtual so the guards against an
// early Enter are exact.

#include "LayerTestSupport.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "ENGINE/CWidgetTags.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "TEXT/CTextRenderer.h"
#include "WIDGET/CDialog.h"
#include "WIDGET/CIme.h"
#include "WIDGET/CTextField.h"

namespace navarel::test {
namespace {

namespace vk = platform::vk;
using platform::CInputEvent;
using platform::InputEventType;

class WidgetTags : public LayerEngineTest {
protected:
    WidgetTags()
    {
        auto clock = std::make_unique<CVirtualTimeSource>();
        m_clock = clock.get();
        CTimer::GetInstance().SetTimeSource(std::move(clock));
        Configure("ini.Charset", "Shift_JIS");
    }
    ~WidgetTags() override
    {
        m_engine.reset();
        CTimer::DeleteInstance();
    }

    // Scenario text written here in UTF-8, run in Shift_JIS; the log comes
    // as UTF-8.
    void WriteScenario(const char* utf8) { Write("main.iet", ConvertFromUtf8(Charset::ShiftJis, utf8)); }
    static std::string Sjis(const char* utf8) { return ConvertFromUtf8(Charset::ShiftJis, utf8); }

    // An input event as the window system delivers it, handled at once.
    void Send(const CInputEvent& event)
    {
        m_window->GetHandle()->Inject(event);
        platform::CPostedMessage message;
        while (m_platform->PeekMessage(message)) {
            if (!message.m_quit)
                m_platform->DispatchMessage(message);
        }
    }
    void Type(const char* utf8) { Send(CInputEvent::Typed(utf8)); }
    void Compose(const char* utf8, int start = 0) { Send(CInputEvent::Composing(utf8, start, 0)); }
    void Key(int key)
    {
        Send(CInputEvent::Key(InputEventType::KeyDown, key));
        Send(CInputEvent::Key(InputEventType::KeyUp, key));
    }
    void Click(int x, int y)
    {
        Send(CInputEvent::Move({x, y}));
        Key(vk::LeftButton);
    }
    void Wait(std::uint32_t milliseconds) { m_clock->Advance(milliseconds << 10); }

    std::string Variable(const char* name)
    {
        const CVariant* value = Engine().GetVariables().Find(name);
        return value ? value->GetString() : "(none)";
    }
    CWidgetTags& Widgets() { return Engine().GetWidgets(); }

    CVirtualTimeSource* m_clock = nullptr;
};

TEST_F(WidgetTags, TextFieldVariableLagsOneCharacterAndEnterEndsInputOnlyAfterASecond)
{
    WriteScenario("[ime type=field left=10 top=20 width=100 height=16 varname=f.name]\n"
                  "[debugprint data=$f.name]\n[stop]\n");
    Start();
    Frame();
    ASSERT_NE(Widgets().GetTextField(), nullptr);
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);
    EXPECT_TRUE(m_window->GetHandle()->IsTextInputActive());

    Type("ab");
    EXPECT_EQ(Variable("f.name"), "a");
    Type("名");
    EXPECT_EQ(Variable("f.name"), "ab");
    // Backspace takes the whole double-byte character.
    Key(vk::Backspace);
    EXPECT_EQ(Variable("f.name"), Sjis("ab名"));
    EXPECT_EQ(Widgets().GetTextField()->GetText(), "ab");
    Type("子");

    // Enter within the first second is swallowed; the variable is complete.
    Wait(900);
    Key(vk::Return);
    EXPECT_EQ(Variable("f.name"), Sjis("ab子"));
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);
    EXPECT_EQ(Frame(), "");

    Wait(200);
    Key(vk::Return);
    EXPECT_EQ(State(), CNavarel::WaitState::Running);
    // The field goes at the start of the next frame, not inside its own
    // message handling.
    ASSERT_NE(Widgets().GetTextField(), nullptr);
    EXPECT_EQ(Frame(), "main.iet(2): debugprint ab子\n");
    EXPECT_EQ(Widgets().GetTextField(), nullptr);
    EXPECT_FALSE(m_window->GetHandle()->IsTextInputActive());
    EXPECT_FALSE(Graphics().GetOverlayObjects().contains("widget.1.textfield"));
}

TEST_F(WidgetTags, TextFieldIsPlacedByTheScreenFitAndKeepsItsTextWhenPlacedAgain)
{
    // A window of twice the game's size: the field's rectangle doubles.
    OpenWindow(2 * GameWidth, 2 * GameHeight);
    WriteScenario("[ime type=field left=10 top=20 width=60 height=12 default=abc varname=f.name]\n[stop]\n");
    Start();
    Frame();
    CTextField* field = Widgets().GetTextField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetLeft(), 20);
    EXPECT_EQ(field->GetTop(), 40);
    EXPECT_EQ(field->GetWidth(), 120);
    EXPECT_EQ(field->GetHeight(), 24);
    EXPECT_EQ(field->GetText(), "abc");

    // Placed again after a change of the fit, with an empty text: what was
    // typed stays.
    Type("d");
    ASSERT_FALSE(field->Show(30, 10, 200, 30, ""));
    EXPECT_EQ(field->GetLeft(), 30);
    EXPECT_EQ(field->GetText(), "abcd");
    Type("e");
    EXPECT_EQ(Variable("f.name"), "abcd");
}

TEST_F(WidgetTags, TextFieldEditsWithArrowsSelectionAndPaste)
{
    WriteScenario("[ime type=field left=0 top=0 width=100 height=16]\n[stop]\n");
    Start();
    Frame();
    CTextField* field = Widgets().GetTextField();
    ASSERT_NE(field, nullptr);
    Type("あいう");
    Key(vk::Left);
    Send(CInputEvent::Key(InputEventType::KeyDown, vk::Shift));
    Key(vk::Left);
    Send(CInputEvent::Key(InputEventType::KeyUp, vk::Shift));
    // The selection "い" is replaced by the pasted line.
    m_window->GetHandle()->SetClipboardText("xy\nz");
    Send(CInputEvent::Key(InputEventType::KeyDown, vk::Control));
    Key('V');
    Send(CInputEvent::Key(InputEventType::KeyUp, vk::Control));
    EXPECT_EQ(field->GetText(), Sjis("あxyう"));
    Key(vk::Home);
    Key(vk::Delete);
    EXPECT_EQ(field->GetText(), Sjis("xyう"));
}

TEST_F(WidgetTags, ImeShowsTheCompositionUnderlinedAndCommitsIt)
{
    WriteScenario("[ime default=A varname=f.name]\n[debugprint data=$f.name]\n[stop]\n");
    Start();
    Frame();
    CIme* ime = Widgets().GetIme();
    ASSERT_NE(ime, nullptr);
    EXPECT_EQ(State(), CNavarel::WaitState::TimedWait);

    Type("b");
    EXPECT_EQ(Variable("f.name"), "Ab");
    Compose("かん");
    EXPECT_EQ(ime->GetComposition(), Sjis("かん"));
    // The layer shows the text, the composition and the cursor.
    auto* layer = dynamic_cast<CTextRenderer*>(Graphics().GetCurrentMessageLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCharCount(), 5);
    // Backspace and Enter belong to the input method while it composes.
    Key(vk::Backspace);
    Key(vk::Return);
    EXPECT_EQ(ime->GetText(), "Ab");
    Type("漢");
    EXPECT_EQ(ime->GetComposition(), "");
    EXPECT_EQ(Variable("f.name"), Sjis("Ab漢"));
    Key(vk::Backspace);
    EXPECT_EQ(Variable("f.name"), "Ab");
    Type("字");
    Key(vk::Return);
    EXPECT_TRUE(ime->IsFinished());
    EXPECT_EQ(State(), CNavarel::WaitState::Running);
    EXPECT_EQ(Frame(), "main.iet(2): debugprint Ab字\n");
    EXPECT_EQ(Widgets().GetIme(), nullptr);
}

TEST_F(WidgetTags, InputBoxClosedByEnterOkAndByEscapeCancelStillDeliversTheText)
{
    WriteScenario("[dialog title=Name message=Who varname=f.ok textfield=f.text]\n"
                  "[debugprint data=$f.ok]\n[debugprint data=$f.text]\n"
                  "[dialog title=Name message=Who varname=f.ok textfield=f.text]\n"
                  "[debugprint data=$f.ok]\n[debugprint data=$f.text]\n[stop]\n");
    Start();
    Frame();
    EXPECT_EQ(State(), CNavarel::WaitState::Dialog);
    CDialog* dialog = Widgets().GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Edit);
    Type("abc");
    // Enter within half a second does nothing.
    Wait(400);
    Key(vk::Return);
    EXPECT_TRUE(dialog->IsOpen());
    Wait(200);
    Key(vk::Return);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(Frame(), "main.iet(2): debugprint 1\nmain.iet(3): debugprint abc\n");

    EXPECT_TRUE(dialog->IsOpen());
    Type("xy");
    Key(vk::Escape);
    EXPECT_EQ(Frame(), "main.iet(5): debugprint 0\nmain.iet(6): debugprint xy\n");
}

TEST_F(WidgetTags, BoxButtonsCloseByClickAndSpaceAndTabMovesTheFocus)
{
    OpenWindow(800, 600);
    WriteScenario("[dialog title=Q message=\"one\ntwo\nthree\" varname=f.ok]\n"
                  "[debugprint data=$f.ok]\n"
                  "[dialog message=12345 textfield=f.text]\n"
                  "[debugprint data=$f.text]\n"
                  "[dialog message=12345 varname=f.ok]\n"
                  "[debugprint data=$f.ok]\n[stop]\n");
    Start();
    Frame();
    CDialog* dialog = Widgets().GetDialog();
    ASSERT_NE(dialog, nullptr);
    // Three lines of at most 22 characters: 240 by 120, centred.
    EXPECT_EQ(dialog->GetBoxWidth(), 240);
    EXPECT_EQ(dialog->GetBoxHeight(), 120);
    EXPECT_EQ(dialog->GetBoxLeft(), 280);
    EXPECT_EQ(dialog->GetBoxTop(), 240);
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Ok);
    // Cancel sits in the right half, 40 pixels above the bottom.
    Click(280 + 120 + 10 + 50, 240 + 120 - 40 + 15);
    // The quoted message spans three lines of the scenario.
    EXPECT_EQ(Frame(), "main.iet(4): debugprint 0\n");

    // Without varname only OK: Tab goes from the edit box to OK and back.
    EXPECT_EQ(dialog->GetBoxWidth(), 240);
    EXPECT_EQ(dialog->GetBoxHeight(), 80);
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Edit);
    Type("q");
    Key(vk::Tab);
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Ok);
    Key(vk::Tab);
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Edit);
    Key(vk::Tab);
    Key(vk::Space);
    EXPECT_EQ(Frame(), "main.iet(6): debugprint q\n");

    Key(vk::Tab);
    EXPECT_EQ(dialog->GetFocus(), CDialog::Focus::Cancel);
    Key(vk::Space);
    EXPECT_EQ(Frame(), "main.iet(8): debugprint 0\n");
}

TEST_F(WidgetTags, BoxWiderThanTheWindowTakesTheClientWidth)
{
    WriteScenario("[dialog message=\"0123456789012345678901234567890123456789\nab\nc\"]\n[stop]\n");
    Start();
    Frame();
    CDialog* dialog = Widgets().GetDialog();
    ASSERT_NE(dialog, nullptr);
    // 40 characters would be 420 wide; the window has 160.
    EXPECT_EQ(dialog->GetBoxWidth(), GameWidth);
    EXPECT_EQ(dialog->GetBoxHeight(), GameHeight);
    EXPECT_EQ(dialog->GetBoxLeft(), 0);
    // The frames go on while the box is open; no click reaches the script.
    for (int frame = 0; frame < 3; ++frame)
        Frame({LeftButton});
    EXPECT_EQ(State(), CNavarel::WaitState::Dialog);
}

TEST_F(WidgetTags, SliderErrorsAreReportedAndUidelRemovesOnlySliders)
{
    Configure("ini.DebugLevel", 2);
    for (const char* name : {"track_h.png", "knob_h.png"})
        std::filesystem::copy_file(
            std::filesystem::path(NAVAREL_TEST_DATA) / "ENGINE" / "widgets" / name, m_folder.GetPath() / name);
    WriteScenario("[var name=f.v data=5]\n"
                  "[slider id=s x=1 y=2 width=1 background_path=track_h controller_path=knob_h var_min=0 "
                  "var_max=10 var_name=f.v]\n"
                  "[slider id=t x=1 y=2 background_path=track_h controller_path=knob_h var_min=0 var_max=10 "
                  "var_name=f.v]\n"
                  "[slider id=u x=1 y=2 width=1 background_path=missing controller_path=knob_h var_min=0 "
                  "var_max=10 var_name=f.v]\n"
                  "[slider id=backlog x=1 y=2 width=1 background_path=track_h controller_path=knob_h var_min=0 "
                  "var_max=10 var_name=f.v]\n"
                  "[uidel id=backlog]\n[uidel id=none]\n[wait time=50]\n[uidel id=s]\n[stop]\n");
    Start();
    const std::string log = Frame();
    EXPECT_NE(log.find("main.iet(3): [slider] パラメータが不足しているか、間違っています。"), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(4): [slider] パラメータが不足しているか、間違っています。"), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(5): [slider] backlog is a message layer"), std::string::npos) << log;
    const auto& objects = Graphics().GetInterfaceObjects();
    ASSERT_TRUE(objects.contains("s"));
    EXPECT_FALSE(objects.contains("t"));
    EXPECT_FALSE(objects.contains("u"));
    EXPECT_TRUE(objects.contains("backlog"));

    RunToEnd(10);
    EXPECT_FALSE(objects.contains("s"));
}

}  // namespace
}  // namespace navarel::test
