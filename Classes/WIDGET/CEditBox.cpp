/*
 * Turns window messages into edits of a CTextEditor and draws the result. HandleMessage passes
 * typed text, composition strings and key presses to TypeText or HandleKey, which change the
 * editor or the pending composition. Refresh then rebuilds the shown line, the selection and
 * underline layers, the caret column and the scroll. Render only draws what Refresh left, so
 * nothing shows until Place has made the field layer and the text line. The BeforeCharacter
 * callback runs ahead of each typed character, Backspace and paste, but not for Delete or caret
 * moves.
 */
#include "WIDGET/CEditBox.h"

#include "APPLICATION/CWindow.h"
#include "DISPLAY/ILayer.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "WIDGET/WidgetDrawing.h"

#include <algorithm>

namespace navarel {

namespace {

// Letter key codes are taken as consecutive from LetterA, so 'C' gives LetterA + 2; only capitals
// are meant.
constexpr int LetterKey(char letter)
{
    return platform::vk::LetterA + (letter - 'A');
}

// The first line of a pasted text: the box holds one line.
std::string_view FirstLine(std::string_view text)
{
    // A missing break gives npos, so the smaller find picks the earlier break, and with neither
    // the whole text stays: "ab\r\ncd" gives 2 and so "ab".
    return text.substr(0, std::min(text.find('\r'), text.find('\n')));
}

}  // namespace

CEditBox::CEditBox(const CWidgetEnvironment& environment, std::string face)
    : m_environment(environment), m_face(std::move(face)), m_editor(environment.charset)
{
}

CEditBox::~CEditBox() = default;

void CEditBox::Place(int left, int top, int width, int height, int fontSize)
{
    // Clamped because the size is stored in the look as a byte; a 300-pixel size becomes 255.
    fontSize = std::clamp(fontSize, 1, 255);
    // Layers are remade only when their size changes; the caret is one pixel wide and as tall as
    // the field, so it depends on the height alone.
    if (width != m_width || height != m_height)
        m_field = MakeBoxLayer(
            m_environment.layers, m_environment.surfaces, width, height, widget_colour::Field, widget_colour::Field);
    if (height != m_height)
        m_caret = MakeBoxLayer(
            m_environment.layers, m_environment.surfaces, 1, height, widget_colour::Text, widget_colour::Text);
    // A new text line starts without the editor's text, which the Refresh below sets again; the
    // colour's top byte is dropped for the look.
    if (fontSize != m_fontSize || !m_line) {
        m_line = std::make_unique<CTextLine>(m_environment.fonts, m_environment.layers,
            CTextLine::CLook {m_face, static_cast<std::uint8_t>(fontSize), widget_colour::Text & 0xFFFFFFu});
    }
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_fontSize = fontSize;
    // Refresh runs after the rectangle is stored, as the scroll works from the new width.
    Refresh();
}

void CEditBox::SetText(std::string_view text)
{
    m_editor.SetText(text);
    Refresh();
}

bool CEditBox::HandleMessage(const platform::CWindowMessage& message, const BeforeCharacter& beforeCharacter)
{
    using platform::WindowMessage;
    switch (message.m_message) {
    case WindowMessage::Text: TypeText(ConvertFromUtf8(m_environment.charset, message.m_text), beforeCharacter); break;
    case WindowMessage::Composition: m_composition = ConvertFromUtf8(m_environment.charset, message.m_text); break;
    case WindowMessage::KeyDown:
        // While the input method composes, the keys are its own.
        if (IsComposing() || !HandleKey(message.m_key, beforeCharacter))
            return false;
        break;
    default: return false;
    }
    // Every message the box takes, a composition update included, redraws the line and the layers.
    Refresh();
    return true;
}

bool CEditBox::HandleKey(int key, const BeforeCharacter& beforeCharacter)
{
    namespace vk = platform::vk;
    using Selecting = CTextEditor::Selecting;
    // Shift and Control come from the window's current key state, not from the message.
    const Selecting selecting = IsKeyDown(vk::Shift) ? Selecting::Extend : Selecting::No;
    const bool control = IsKeyDown(vk::Control);
    platform::IPlatformWindow* window = m_environment.window.GetHandle();
    switch (key) {
    case vk::Backspace:
        // The handler sees the text before the deletion; Delete does not call it.
        beforeCharacter();
        m_editor.DeleteBackward();
        return true;
    case vk::Delete: m_editor.DeleteForward(); return true;
    case vk::Left: m_editor.MoveLeft(selecting); return true;
    case vk::Right: m_editor.MoveRight(selecting); return true;
    case vk::Home: m_editor.MoveHome(selecting); return true;
    case vk::End: m_editor.MoveEnd(selecting); return true;
    default: break;
    }
    // Keys outside the list above are left to the caller unless Control is held.
    if (!control)
        return false;
    if (key == LetterKey('A')) {
        m_editor.SelectAll();
        return true;
    }
    if (key == LetterKey('C')) {
        // Ctrl+C counts as handled even with nothing to copy or no window.
        if (window && m_editor.HasSelection())
            window->SetClipboardText(ConvertToUtf8(m_environment.charset, m_editor.GetSelectedText()));
        return true;
    }
    if (key == LetterKey('V')) {
        // The handler runs once for the whole paste; only the clipboard's first line is kept, and
        // Insert cuts it to whole characters within the length limit.
        beforeCharacter();
        if (window)
            m_editor.Insert(FirstLine(ConvertFromUtf8(m_environment.charset, window->GetClipboardText())));
        return true;
    }
    return false;
}

void CEditBox::TypeText(std::string_view text, const BeforeCharacter& beforeCharacter)
{
    // The input method's text arrives once it is committed.
    m_composition.clear();
    // Split into whole characters of the charset so the handler runs once before each is inserted.
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t length =
            CharacterLength(m_environment.charset, text.data() + position, text.size() - position);
        beforeCharacter();
        m_editor.Insert(text.substr(position, length));
        position += length;
    }
}

bool CEditBox::IsKeyDown(int key) const
{
    const platform::IPlatformWindow* window = m_environment.window.GetHandle();
    return window && window->IsKeyDown(key);
}

void CEditBox::Refresh()
{
    if (!m_line)
        return;
    const std::string& text = m_editor.GetText();
    const std::size_t caret = m_editor.GetCaret();
    // The composition stands at the caret until it is committed.
    std::string shown = text.substr(0, caret);
    shown += m_composition;
    shown += text.substr(caret);
    m_line->SetText(shown);

    // Byte positions before the caret are the same in the shown text, so the composition spans
    // from the caret's column to the column after its bytes, and the caret is drawn after it.
    const int compositionStart = m_line->GetOffset(caret);
    m_caretX = m_line->GetOffset(caret + m_composition.size());
    const int compositionWidth = m_caretX - compositionStart;
    m_compositionX = compositionStart;
    m_underline = compositionWidth > 0 ? MakeBoxLayer(m_environment.layers, m_environment.surfaces, compositionWidth, 1,
                                             widget_colour::Text, widget_colour::Text)
                                       : nullptr;

    // Columns come from the editor's byte positions; an empty selection leaves no layer.
    const int selectionStart = m_line->GetOffset(m_editor.GetSelectionStart());
    const int selectionWidth = m_line->GetOffset(m_editor.GetSelectionEnd()) - selectionStart;
    m_selectionX = selectionStart;
    m_selection = selectionWidth > 0 ? MakeBoxLayer(m_environment.layers, m_environment.surfaces, selectionWidth,
                                           m_height, widget_colour::Selection, widget_colour::Selection)
                                     : nullptr;

    // The caret stays in view: the text scrolls by as little as needed.
    const int lastColumn = std::max(m_width - 1, 0);
    // With width 100 (last column 99): a caret at 150 with scroll 0 sets scroll to 51, drawing it
    // at column 99; moving back to 40 sets scroll to 40, drawing it at the left edge.
    if (m_line->GetWidth() <= lastColumn)
        m_scroll = 0;
    else if (m_caretX - m_scroll > lastColumn)
        m_scroll = m_caretX - lastColumn;
    else if (m_caretX < m_scroll)
        m_scroll = m_caretX;
}

void CEditBox::Render(const CMatrix2D& world, float alpha, bool focused) const
{
    if (!m_field)
        return;
    const auto draw = [&](ILayer& layer, int x, int y) {
        layer.SetLeft(x);
        layer.SetTop(y);
        layer.Render(world, alpha);
    };
    draw(*m_field, m_left, m_top);
    // Every part of the line shifts left by the scroll; the text line also gets the field's left
    // and right edges.
    const int origin = m_left - m_scroll;
    if (m_selection)
        draw(*m_selection, origin + m_selectionX, m_top);
    m_line->Render(world, alpha, origin, m_top, m_left, m_left + m_width);
    if (m_underline)
        draw(*m_underline, origin + m_compositionX, m_top + m_height - 1);
    // The caret is held inside the field, so at the far right it sits on the last column.
    if (focused && m_caret)
        draw(*m_caret, std::min(origin + m_caretX, m_left + m_width - 1), m_top);
}

}  // namespace navarel
