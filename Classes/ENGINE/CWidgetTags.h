#pragma once

#include "DISPLAY/CRect.h"
#include "ENGINE/TagHandler.h"
#include "FILE/Charset.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace navarel {

class CDialog;
class CGameWindow;
class CGraphicContext;
class CIme;
class CInput;
class CInputPointer;
class CNavarel;
class CTagTable;
class CTextField;
class CTextTags;
struct CWidgetEnvironment;

// The player's input widgets: "ime" (a text field over the screen, or text
// input printed into the current message layer), "slider" and "uidel"
// (sliders bound to variables), and "dialog" (message and input boxes).
// The widgets are drawn by the engine inside the game window; the text
// field and the boxes are extra objects of the graphics context, sliders
// interface objects that "lyprop" reaches with "~" and their id.
class CWidgetTags {
public:
    // The face of the text field's text ("ＭＳ ゴシック", in UTF-8 here) and
    // of the boxes' texts.
    static constexpr const char* TextFieldFace = "ＭＳ ゴシック";
    static constexpr const char* DialogFace = "Tahoma";

    // The graphics context is null when no drawing back end could be set
    // up; the tags then only log. Everything given outlives the topic.
    CWidgetTags(CNavarel& engine, CGameWindow& window, CInput& input, CGraphicContext* graphics, CTextTags& text);
    ~CWidgetTags();

    void RegisterTags(CTagTable& table);

    CTextField* GetTextField() const { return m_textField.get(); }
    CIme* GetIme() const { return m_ime.get(); }
    // Null until the first box was opened.
    CDialog* GetDialog() const { return m_dialog.get(); }

    // At the start of every frame: the releases the end of text input
    // queued (the input objects are not destroyed inside their own message
    // handling), then the text field placed again when the screen fit
    // changed since it was placed.
    void Update();

private:
    bool TagIme(const CScriptBlock& block, Restoring restoring);
    bool TagSlider(const CScriptBlock& block, Restoring restoring);
    bool TagUiDel(const CScriptBlock& block, Restoring restoring);
    bool TagDialog(const CScriptBlock& block, Restoring restoring);

    // The controls' environment for the game's charset, made on first use
    // and again after the charset changed while no control was in use.
    CWidgetEnvironment& GetEnvironment();
    // Shows the text field at its game rectangle converted by the current
    // screen fit.
    void PlaceTextField(const std::string& text);
    // The text input's Enter: the input objects go at the next frame, the
    // wait ends now.
    void EndInput();
    void ReleaseInput();
    void OnDialogClosed(bool ok, const std::string& text);
    // The variable receives typed text, unless no variable was named.
    std::function<void(const std::string&)> MakeTextSetter(const std::string* variable);

    CNavarel& m_engine;
    CGameWindow& m_window;
    CGraphicContext* m_graphics = nullptr;
    CTextTags& m_text;
    std::unique_ptr<CInputPointer> m_pointer;
    std::unique_ptr<CWidgetEnvironment> m_environment;
    Charset m_environmentCharset = Charset::ShiftJis;
    std::shared_ptr<CTextField> m_textField;
    // The text field's rectangle in game pixels, and the screen fit it was
    // last placed with.
    CRect m_textFieldRect;
    float m_placedScale = 0.0f;
    float m_placedOffsetX = 0.0f;
    float m_placedOffsetY = 0.0f;
    std::unique_ptr<CIme> m_ime;
    std::shared_ptr<CDialog> m_dialog;
    // A widget was open at the last Update.
    bool m_wasOpen = false;
    // The variables the open box writes as it closes; empty for none.
    std::string m_resultVariable;
    std::string m_textVariable;
    std::vector<std::function<void()>> m_deferredActions;
};

}  // namespace navarel
