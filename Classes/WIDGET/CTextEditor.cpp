/*
 * Keeps a byte string with a caret and an anchor whose span is the selection. Every edit first
 * erases the selection. Moves go through MoveTo, which drags the anchor along unless selecting.
 * Character bounds come from CharacterLength, walked from the start of the text.
 */
#include "WIDGET/CTextEditor.h"

namespace navarel {

std::size_t LastCharacterStart(Charset charset, std::string_view text)
{
    // A trail byte of Shift_JIS may look like a lead byte, so characters are
    // found walking from the start.
    std::size_t start = 0;
    // With characters of 1, 2 and 1 bytes the starts are 0, 1 and 3, so 3 is returned.
    for (std::size_t position = 0; position < text.size();) {
        start = position;
        position += CharacterLength(charset, text.data() + position, text.size() - position);
    }
    return start;
}

std::string CTextEditor::GetSelectedText() const
{
    return m_text.substr(GetSelectionStart(), GetSelectionEnd() - GetSelectionStart());
}

void CTextEditor::SetText(std::string_view text)
{
    m_text.clear();
    m_caret = m_anchor = 0;
    Insert(text);
}

void CTextEditor::Insert(std::string_view text)
{
    // The length limit is checked against the text after the selection is gone.
    EraseSelection();
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t next = length + CharacterLength(m_charset, text.data() + length, text.size() - length);
        // With 1020 bytes held and a text of 1-, 1- and 2-byte characters, the first two fit
        // (1022), the third would make 1024, so 2 bytes go in.
        if (m_text.size() + next > MaximumLength)
            break;
        length = next;
    }
    m_text.insert(m_caret, text.substr(0, length));
    m_caret += length;
    m_anchor = m_caret;
}

void CTextEditor::DeleteBackward()
{
    // With no selection the character before the caret becomes the selection; at 0 the anchor
    // stays 0 and nothing is erased.
    if (!HasSelection())
        m_anchor = PreviousBoundary(m_caret);
    EraseSelection();
}

void CTextEditor::DeleteForward()
{
    if (!HasSelection())
        m_anchor = NextBoundary(m_caret);
    EraseSelection();
}

void CTextEditor::MoveLeft(Selecting selecting)
{
    // Without Shift an arrow first collapses a selection to its edge.
    if (selecting == Selecting::No && HasSelection())
        MoveTo(GetSelectionStart(), selecting);
    else
        MoveTo(PreviousBoundary(m_caret), selecting);
}

void CTextEditor::MoveRight(Selecting selecting)
{
    if (selecting == Selecting::No && HasSelection())
        MoveTo(GetSelectionEnd(), selecting);
    else
        MoveTo(NextBoundary(m_caret), selecting);
}

void CTextEditor::MoveHome(Selecting selecting)
{
    MoveTo(0, selecting);
}

void CTextEditor::MoveEnd(Selecting selecting)
{
    MoveTo(m_text.size(), selecting);
}

void CTextEditor::SelectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
}

std::size_t CTextEditor::PreviousBoundary(std::size_t position) const
{
    // Walks from the start of the text each time, so a step left costs the length of the text
    // before the caret.
    return position == 0 ? 0 : LastCharacterStart(m_charset, std::string_view(m_text).substr(0, position));
}

std::size_t CTextEditor::NextBoundary(std::size_t position) const
{
    if (position >= m_text.size())
        return m_text.size();
    return position + CharacterLength(m_charset, m_text.data() + position, m_text.size() - position);
}

void CTextEditor::MoveTo(std::size_t position, Selecting selecting)
{
    m_caret = position;
    // With Extend the anchor stays, so the selection spans from it to the new caret.
    if (selecting == Selecting::No)
        m_anchor = position;
}

void CTextEditor::EraseSelection()
{
    const std::size_t start = GetSelectionStart();
    m_text.erase(start, GetSelectionEnd() - start);
    // With no selection this erases nothing and leaves both at the caret.
    m_caret = m_anchor = start;
}

}  // namespace navarel
