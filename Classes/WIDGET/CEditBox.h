#pragma once

#include "DISPLAY/CMatrix2D.h"
#include "PLATFORM/WindowMessage.h"
#include "WIDGET/CTextEditor.h"
#include "WIDGET/CTextLine.h"
#include "WIDGET/WidgetEnvironment.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

class ILayer;

// A drawn one-line edit box, the engine's own text box: a white field with
// the text, the selection, the input method's composition underlined at the
// caret and the caret itself, scrolled sideways so the caret stays in
// view. It edits with the keys of a desktop text box (Backspace and Delete
// over whole characters, the arrows, Home and End with Shift selecting,
// Ctrl+A, Ctrl+C, Ctrl+V) and takes typed text (UTF-8) in the game's
// charset.
class CEditBox {
public:
    // Called before each character the player types takes effect
    // (Backspace and a paste count as characters).
    using BeforeCharacter = std::function<void()>;

    CEditBox(const CWidgetEnvironment& environment, std::string face);
    CEditBox(const CEditBox&) = delete;
    CEditBox& operator=(const CEditBox&) = delete;
    ~CEditBox();

    const CTextEditor& GetEditor() const { return m_editor; }
    bool IsComposing() const { return !m_composition.empty(); }
    const std::string& GetComposition() const { return m_composition; }

    // The field's rectangle and the font's pixel size; the text stays.
    void Place(int left, int top, int width, int height, int fontSize);
    void SetText(std::string_view text);
    // A message of typing; false when it is none this box takes.
    bool HandleMessage(const platform::CWindowMessage& message, const BeforeCharacter& beforeCharacter);
    // Draws the box at its rectangle of world; the caret only with focus.
    void Render(const CMatrix2D& world, float alpha, bool focused) const;

private:
    bool HandleKey(int key, const BeforeCharacter& beforeCharacter);
    void TypeText(std::string_view text, const BeforeCharacter& beforeCharacter);
    bool IsKeyDown(int key) const;
    // Brings the drawn line, the layers and the scroll up to date.
    void Refresh();

    const CWidgetEnvironment& m_environment;
    std::string m_face;
    CTextEditor m_editor;
    std::string m_composition;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_fontSize = 0;
    int m_scroll = 0;
    int m_caretX = 0;
    int m_selectionX = 0;
    int m_compositionX = 0;
    std::unique_ptr<CTextLine> m_line;
    std::shared_ptr<ILayer> m_field;
    std::shared_ptr<ILayer> m_caret;
    std::shared_ptr<ILayer> m_selection;
    std::shared_ptr<ILayer> m_underline;
};

}  // namespace navarel
