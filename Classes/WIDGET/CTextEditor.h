#pragma once

#include "FILE/Charset.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace navarel {

// The text of a one-line edit box in the game's charset, with its caret and
// selection. Every position lies between two whole characters, so a caret
// move, a backspace or a selection never splits a double-byte character.
class CTextEditor {
public:
    // What a caret move does to the selection.
    enum class Selecting { No, Extend };

    // Texts longer than this many bytes are cut, as a text box of the
    // window system holds at most that much.
    static constexpr std::size_t MaximumLength = 1023;

    explicit CTextEditor(Charset charset) : m_charset(charset) { }

    const std::string& GetText() const { return m_text; }
    // Byte positions in the text.
    std::size_t GetCaret() const { return m_caret; }
    std::size_t GetSelectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    std::size_t GetSelectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    bool HasSelection() const { return m_caret != m_anchor; }
    std::string GetSelectedText() const;

    // Replaces the whole text; the caret goes to its end.
    void SetText(std::string_view text);
    // Replaces the selection (or inserts at the caret) with text, as far as
    // whole characters fit within MaximumLength.
    void Insert(std::string_view text);
    // Removes the selection, else the character before (Backspace) or after
    // (Delete) the caret.
    void DeleteBackward();
    void DeleteForward();
    void MoveLeft(Selecting selecting);
    void MoveRight(Selecting selecting);
    void MoveHome(Selecting selecting);
    void MoveEnd(Selecting selecting);
    void SelectAll();

private:
    // The start of the character that ends at position.
    std::size_t PreviousBoundary(std::size_t position) const;
    std::size_t NextBoundary(std::size_t position) const;
    void MoveTo(std::size_t position, Selecting selecting);
    void EraseSelection();

    Charset m_charset;
    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
};

// Where the last character of text starts, cutting from the start as the
// charset does; 0 for an empty text.
std::size_t LastCharacterStart(Charset charset, std::string_view text);

}  // namespace navarel
