/*
 * Shows a modal box inside the game window with a caption, either a read-only message or an edit
 * field, and either OK alone or OK and Cancel. Open sizes the box from the message, builds its
 * layers and installs a message hook on the window. While the box is open, that hook keeps keys,
 * text, clicks and the wheel from the game and routes them to HandleKey, HandleClick or the edit
 * box. Close removes the hook, ends text input and hands the OK flag and the text to the closed
 * handler. OnRender draws every part each frame at window-pixel positions.
 */
#include "WIDGET/CDialog.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/CWindow.h"
#include "DISPLAY/ILayer.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowMessage.h"
#include "WIDGET/WidgetDrawing.h"

#include <algorithm>

namespace navarel {

namespace {

// The box's measures in window pixels: characters of 10 pixels, lines of
// 20, room for the buttons below the text.
constexpr std::size_t MinimumCharacters = 22;
constexpr int CharacterWidth = 10;
constexpr int LineHeight = 20;
constexpr int Margin = 10;
constexpr int ButtonRowHeight = 60;
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 30;
// Button tops sit 40 pixels above the bottom of the box, inside the 60-pixel row kept free below
// the text.
constexpr int ButtonRowOffset = 40;
constexpr int FontSize = 20;

// A message without a newline gives one line, and a trailing newline adds an empty last line, so
// "a\n" gives two lines.
std::vector<std::string> SplitLines(const std::string& message)
{
    std::vector<std::string> lines(1);
    for (const char c : message) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// The rectangle is half-open: with left 0 and width 100, x 99 is inside and x 100 is not.
bool Contains(int left, int top, int width, int height, int x, int y)
{
    return x >= left && x < left + width && y >= top && y < top + height;
}

}  // namespace

CDialog::CDialog(const CWidgetEnvironment& environment, std::string face)
    : m_environment(environment), m_face(std::move(face))
{
}

CDialog::~CDialog()
{
    // The hook lambda captures this, so it has to be removed before the object goes away.
    if (m_open)
        m_environment.window.RemoveMessageHook(DialogHookKey);
}

std::unique_ptr<CTextLine> CDialog::MakeLine(const std::string& text, std::uint32_t colour) const
{
    auto line = std::make_unique<CTextLine>(m_environment.fonts, m_environment.layers,
        CTextLine::CLook {m_face, static_cast<std::uint8_t>(FontSize), colour & 0xFFFFFFu});
    line->SetText(text);
    return line;
}

bool CDialog::Open(
    const std::string& caption, const std::string& message, Buttons buttons, Mode mode, ClosedHandler onClosed)
{
    // Returning true means no box was opened and the handler will not be called; false means the
    // box is open.
    platform::IPlatformWindow* window = m_environment.window.GetHandle();
    if (!window)
        return true;
    const platform::CIntSize client = window->GetClientSize();
    if (client.width <= 0 || client.height <= 0)
        return true;
    // Opening over an open box first closes it as cancelled, which calls its handler.
    if (m_open)
        Close(false);

    m_onClosed = std::move(onClosed);
    m_openedAt = m_environment.timer.GetMilliseconds();
    m_mode = mode;
    m_withCancel = buttons == Buttons::OkCancel;

    const std::vector<std::string> lines = SplitLines(message);
    std::size_t characters = MinimumCharacters;
    m_messageText.clear();
    // In input mode the width stays at 22 characters, while the height below still follows the
    // message's line count.
    if (mode == Mode::Message) {
        for (const std::string& line : lines) {
            m_messageText += line;
            m_messageText += "\r\n";
            characters = std::max(characters, line.size());
        }
    }
    // Lines beyond what any window holds do not change the size.
    constexpr std::size_t MaximumCharacters = 100000;
    // Capping before the int cast keeps the product small: at most 100000 * 10 pixels. A longest
    // line of 30 characters gives 30 * 10 + 20 = 320 pixels, and 3 lines give 3 * 20 + 60 = 120,
    // each capped by the client size.
    characters = std::min(characters, MaximumCharacters);
    const std::size_t lineCount = std::min(lines.size(), MaximumCharacters);
    m_boxWidth = std::min(static_cast<int>(characters) * CharacterWidth + 2 * Margin, client.width);
    m_boxHeight = std::min(static_cast<int>(lineCount) * LineHeight + ButtonRowHeight, client.height);
    // Centres the box in the client area; a client 800 wide and a box 320 wide give left 240.
    m_boxLeft = (client.width - m_boxWidth) / 2;
    m_boxTop = (client.height - m_boxHeight) / 2;

    ILayerFactory& layers = m_environment.layers;
    ISurfaceFactory& surfaces = m_environment.surfaces;
    // The frame is two pixels wider and TitleBarHeight + 1 taller than the box, so it surrounds
    // both the title bar and the body; OnRender places it at left - 1 and top - TitleBarHeight.
    m_frame = MakeBoxLayer(
        layers, surfaces, m_boxWidth + 2, m_boxHeight + TitleBarHeight + 1, widget_colour::Face, widget_colour::Frame);
    m_titleBar = MakeBoxLayer(layers, surfaces, m_boxWidth, TitleBarHeight, widget_colour::Title, widget_colour::Title);
    m_caption = MakeLine(caption, widget_colour::TitleText);

    const int editLeft = m_boxLeft + Margin;
    const int editTop = m_boxTop + Margin;
    const int editWidth = m_boxWidth - 2 * Margin;
    const int editHeight = m_boxHeight - ButtonRowHeight;
    m_messageLines.clear();
    m_messageField.reset();
    m_edit.reset();
    if (mode == Mode::Message) {
        m_messageField =
            MakeBoxLayer(layers, surfaces, editWidth, editHeight, widget_colour::Field, widget_colour::Field);
        for (const std::string& line : lines)
            m_messageLines.push_back(MakeLine(line, widget_colour::Text));
    } else {
        m_edit = std::make_unique<CEditBox>(m_environment, m_face);
        m_edit->Place(editLeft, editTop, editWidth, editHeight, FontSize);
        // Passes the edit field as left, top, right and bottom in window pixels.
        window->StartTextInput({editLeft, editTop, editLeft + editWidth, editTop + editHeight});
    }

    const int buttonTop = m_boxTop + m_boxHeight - ButtonRowOffset;
    if (m_withCancel) {
        // Each button is centred in its half of the box: a box 320 wide gives half 160, OK at left
        // + 30 and Cancel at left + 190.
        const int half = m_boxWidth / 2;
        MakeButton(m_ok, "OK", m_boxLeft + (half - ButtonWidth) / 2, buttonTop);
        MakeButton(m_cancel, "Cancel", m_boxLeft + half + (half - ButtonWidth) / 2, buttonTop);
    } else {
        MakeButton(m_ok, "OK", m_boxLeft + (m_boxWidth - ButtonWidth) / 2, buttonTop);
        // Resetting Cancel drops any layers left from an earlier box with two buttons.
        m_cancel = CButton {};
    }
    m_focus = mode == Mode::Input ? Focus::Edit : Focus::Ok;
    m_open = true;
    // The hook is removed again in Close and in the destructor.
    m_environment.window.AddMessageHook(
        DialogHookKey, [this](platform::CWindowMessage& message) { return OnMessage(message); });
    return false;
}

void CDialog::MakeButton(CButton& button, const char* label, int left, int top)
{
    button.face = MakeBoxLayer(m_environment.layers, m_environment.surfaces, ButtonWidth, ButtonHeight,
        widget_colour::Face, widget_colour::Frame);
    button.focusedFace = MakeBoxLayer(m_environment.layers, m_environment.surfaces, ButtonWidth, ButtonHeight,
        widget_colour::Face, widget_colour::Focus);
    button.label = MakeLine(label, widget_colour::Text);
    button.left = left;
    button.top = top;
}

bool CDialog::OnMessage(platform::CWindowMessage& message)
{
    using platform::WindowMessage;
    if (!m_open)
        return true;
    switch (message.m_message) {
    case WindowMessage::KeyDown:
        // While a composition is in progress, keys go to the edit box, so Return or Escape act on
        // the composition and do not close the box.
        if (m_edit && m_focus == Focus::Edit && m_edit->IsComposing()) {
            static_cast<void>(m_edit->HandleMessage(message, [] {}));
            return false;
        }
        // HandleKey returns true for every key, so OnMessage returns false and the key never
        // reaches the game.
        return !HandleKey(message.m_key);
    case WindowMessage::Text:
    case WindowMessage::Composition:
        if (m_edit && m_focus == Focus::Edit)
            static_cast<void>(m_edit->HandleMessage(message, [] {}));
        return false;
    case WindowMessage::LeftButtonDown: return !HandleClick(message.m_position.x, message.m_position.y);
    case WindowMessage::RightButtonDown:
    case WindowMessage::MiddleButtonDown:
    case WindowMessage::MouseWheel: return false;
    default: return true;
    }
}

bool CDialog::HandleKey(int key)
{
    namespace vk = platform::vk;
    switch (key) {
    case vk::Tab: MoveFocus(); return true;
    case vk::Return:
        // A Return that arrives within EnterGuardMilliseconds of Open is swallowed and does not
        // close the box.
        if (m_environment.timer.GetMilliseconds() - m_openedAt > EnterGuardMilliseconds)
            Close(true);
        return true;
    case vk::Escape: Close(false); return true;
    // Space presses the focused button; when the edit field has the focus, it falls through and is
    // typed instead.
    case vk::Space:
        if (m_focus == Focus::Ok) {
            Close(true);
            return true;
        }
        if (m_focus == Focus::Cancel) {
            Close(false);
            return true;
        }
        break;
    default: break;
    }
    // Keys the box does not act on reach the edit box as a new KeyDown message.
    if (m_edit && m_focus == Focus::Edit)
        static_cast<void>(
            m_edit->HandleMessage(platform::CWindowMessage::Key(platform::WindowMessage::KeyDown, key, false), [] {}));
    // The box keeps every key from the game while it is open.
    return true;
}

bool CDialog::HandleClick(int x, int y)
{
    // OK is tested first, then Cancel when present; a click inside the text area gives it the
    // focus.
    if (Contains(m_ok.left, m_ok.top, ButtonWidth, ButtonHeight, x, y)) {
        Close(true);
    } else if (m_withCancel && Contains(m_cancel.left, m_cancel.top, ButtonWidth, ButtonHeight, x, y)) {
        Close(false);
    } else if (Contains(m_boxLeft + Margin, m_boxTop + Margin, m_boxWidth - 2 * Margin, m_boxHeight - ButtonRowHeight,
                   x, y)) {
        m_focus = Focus::Edit;
    }
    // Clicks elsewhere do not reach the game while the box is open.
    return true;
}

void CDialog::MoveFocus()
{
    // Focus cycles Edit, Ok, Cancel (only when Cancel exists), then back to Edit.
    switch (m_focus) {
    case Focus::Edit: m_focus = Focus::Ok; return;
    case Focus::Ok: m_focus = m_withCancel ? Focus::Cancel : Focus::Edit; return;
    case Focus::Cancel: m_focus = Focus::Edit; return;
    }
}

void CDialog::Close(bool ok)
{
    // The text is read before anything is closed: the editor's text in input mode, or the message
    // joined with CR LF in message mode.
    const std::string text = m_edit ? m_edit->GetEditor().GetText() : m_messageText;
    m_open = false;
    m_environment.window.RemoveMessageHook(DialogHookKey);
    if (m_edit) {
        if (platform::IPlatformWindow* window = m_environment.window.GetHandle())
            window->StopTextInput();
    }
    // The handler may open the next box at once.
    ClosedHandler onClosed = std::move(m_onClosed);
    m_onClosed = nullptr;
    if (onClosed)
        onClosed(ok, text);
}

void CDialog::OnRender(const CMatrix2D&, float alpha, int)
{
    // m_frame stays null until the first Open, so nothing is drawn before then.
    if (!m_open || !m_frame)
        return;
    // Everything is drawn with the member matrix in window pixels; the matrix passed in is not
    // used.
    const CMatrix2D& world = m_windowPixels;
    const auto draw = [&](ILayer& layer, int x, int y) {
        layer.SetLeft(x);
        layer.SetTop(y);
        layer.Render(world, alpha);
    };
    draw(*m_frame, m_boxLeft - 1, m_boxTop - TitleBarHeight);
    if (m_titleBar)
        draw(*m_titleBar, m_boxLeft, m_boxTop - TitleBarHeight);
    // Centres the caption vertically in the title bar.
    const int titleTextTop = m_boxTop - TitleBarHeight + (TitleBarHeight - FontSize) / 2;
    m_caption->Render(world, alpha, m_boxLeft + 4, titleTextTop, m_boxLeft, m_boxLeft + m_boxWidth);

    const int editLeft = m_boxLeft + Margin;
    const int editTop = m_boxTop + Margin;
    const int editRight = m_boxLeft + m_boxWidth - Margin;
    // The bottom limit lies a margin below the field's height: a box 120 high gives a limit at top
    // + 70, so lines start at top + 10, + 30 and + 50, and a fourth is skipped.
    const int editBottom = m_boxTop + m_boxHeight - ButtonRowHeight + Margin;
    if (m_messageField) {
        draw(*m_messageField, editLeft, editTop);
        int top = editTop;
        for (const auto& line : m_messageLines) {
            if (top + LineHeight > editBottom)
                break;
            line->Render(world, alpha, editLeft, top, editLeft, editRight);
            top += LineHeight;
        }
    }
    if (m_edit)
        m_edit->Render(world, alpha, m_focus == Focus::Edit);

    const auto drawButton = [&](const CButton& button, bool focused) {
        // The two faces differ only in frame colour, which marks the focused button.
        const std::shared_ptr<ILayer>& face = focused ? button.focusedFace : button.face;
        if (!face)
            return;
        draw(*face, button.left, button.top);
        // Centres the label horizontally, using the width of its rendered text.
        const int labelLeft = button.left + (ButtonWidth - button.label->GetWidth()) / 2;
        button.label->Render(world, alpha, labelLeft, button.top + (ButtonHeight - FontSize) / 2, button.left,
            button.left + ButtonWidth);
    };
    drawButton(m_ok, m_focus == Focus::Ok);
    if (m_withCancel)
        drawButton(m_cancel, m_focus == Focus::Cancel);
}

}  // namespace navarel
