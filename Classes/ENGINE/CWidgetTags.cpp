/*
 * Carries out the widget tags. Each handler reads its block's parameters, builds or reuses a
 * control, and hands it to the graphics context: the text field and the box go in as overlay
 * objects under fixed keys, and sliders go in as interface objects under the script's id. Each
 * control's changes are bound to engine variables. Text input and boxes put the engine into a wait
 * state, and the control's Enter or close callback ends that wait only if the engine is still in
 * it. All controls share one environment for the game's charset, and Update must run every frame
 * to carry out queued releases, re-place the field and request redraws.
 */
#include "ENGINE/CWidgetTags.h"

#include "APPLICATION/CGameWindow.h"
#include "APPLICATION/CTimer.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/CTextTags.h"
#include "ENGINE/Parameters.h"
#include "FILE/CharsetText.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CInputPointer.h"
#include "TEXT/CFontRenderer.h"
#include "TEXT/CTextRenderer.h"
#include "VARIABLE/CNavarelVariables.h"
#include "WIDGET/CDialog.h"
#include "WIDGET/CIme.h"
#include "WIDGET/CTextField.h"
#include "WIDGET/CUISlider.h"
#include "WIDGET/WidgetEnvironment.h"

#include <optional>

namespace navarel {

namespace {

// The keys of the drawn controls among the graphics context's extra
// objects; the box is drawn over the field.
constexpr const char* TextFieldOverlay = "widget.1.textfield";
constexpr const char* DialogOverlay = "widget.2.dialog";

// A printf-style format whose one %s takes the tag's name.
constexpr const char* BadParametersMessage = "[%s] パラメータが不足しているか、間違っています。";

// Unlike GetIntParam, an absent key gives nullopt rather than a fallback, so the slider can tell
// "not given" from 0. A present but non-numeric value such as "abc" still reads as 0.
std::optional<std::int32_t> FindInt(const CScriptBlock& block, std::string_view key)
{
    const std::string* value = block.FindParam(key);
    return value ? std::optional<std::int32_t>(ReadDecimal(*value)) : std::nullopt;
}

// Copies the text, so the result does not depend on the block living on.
std::optional<std::string> FindText(const CScriptBlock& block, std::string_view key)
{
    const std::string* value = block.FindParam(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

// The pointer tracker is made once and owned here; every slider this object makes receives it by
// reference.
CWidgetTags::CWidgetTags(
    CNavarel& engine, CGameWindow& window, CInput& input, CGraphicContext* graphics, CTextTags& text)
    : m_engine(engine), m_window(window), m_graphics(graphics), m_text(text),
      m_pointer(std::make_unique<CInputPointer>(input))
{
}

CWidgetTags::~CWidgetTags()
{
    // The controls leave the window's hooks before the window goes.
    ReleaseInput();
    // The box's overlay entry exists only if graphics were set up and a box was ever made.
    if (m_graphics && m_dialog)
        m_graphics->GetOverlayObjects().erase(DialogOverlay);
}

// Each tag is registered with the parameter names it accepts.
void CWidgetTags::RegisterTags(CTagTable& table)
{
    table.Register(
        "ime", *this, &CWidgetTags::TagIme, {"type", "left", "top", "width", "height", "default", "varname"});
    table.Register("slider", *this, &CWidgetTags::TagSlider,
        {"id", "x", "y", "width", "height", "background_path", "controller_path", "var_min", "var_max", "var_name"});
    table.Register("uidel", *this, &CWidgetTags::TagUiDel, {"id"});
    table.Register("dialog", *this, &CWidgetTags::TagDialog, {"title", "message", "varname", "textfield"});
}

// Precondition: m_graphics is non-null, because the rebuild path dereferences it; both callers
// check this first. The existing environment is kept while the charset still matches or while a
// control made with it is still in use. For example, if the charset changes while an "ime" is up,
// the old environment serves until the input is released, and the next call rebuilds it.
CWidgetEnvironment& CWidgetTags::GetEnvironment()
{
    const Charset charset = m_engine.GetCharset();
    const bool inUse = m_textField || m_ime || (m_dialog && m_dialog->IsOpen());
    if (m_environment && (charset == m_environmentCharset || inUse))
        return *m_environment;
    // The box was built with the old environment, so it is dropped along with its overlay entry,
    // and the next "dialog" makes a new one.
    if (m_dialog)
        m_graphics->GetOverlayObjects().erase(DialogOverlay);
    m_dialog.reset();
    std::shared_ptr<CFontRenderer> fonts = m_text.MakeFontRenderer();
    // The font renderer must draw in the same charset as the environment it goes into.
    fonts->SetCharset(static_cast<std::int32_t>(charset));
    m_environment = std::make_unique<CWidgetEnvironment>(CWidgetEnvironment {m_window, CTimer::GetInstance(),
        m_graphics->GetLayerFactory(), m_graphics->GetSurfaceFactory(), std::move(fonts), charset});
    m_environmentCharset = charset;
    return *m_environment;
}

void CWidgetTags::Update()
{
    // The queue is moved out before running, so an action that queues another leaves it for the
    // next frame instead of growing the vector being iterated.
    std::vector<std::function<void()>> actions = std::move(m_deferredActions);
    // A moved-from vector is valid but its contents are unspecified; clearing it guarantees the
    // queue starts empty.
    m_deferredActions.clear();
    for (const auto& action : actions)
        action();
    // The field is re-placed only when the scale or either offset differs from the values it was
    // last placed with.
    if (m_textField && m_graphics &&
        (m_graphics->GetScale() != m_placedScale || m_graphics->GetOffsetX() != m_placedOffsetX ||
            m_graphics->GetOffsetY() != m_placedOffsetY))
        PlaceTextField("");
    // A text field, text input or box changes with every key it takes, and
    // one that just went must be drawn away: the frame is drawn while any is
    // open and once after.
    const bool open = m_textField || m_ime || (m_dialog && m_dialog->IsOpen());
    if (m_graphics && (open || m_wasOpen))
        m_graphics->RequestRedraw();
    m_wasOpen = open;
}

// The variable's name is captured by value, so the setter outlives the block whose parameter it
// came from. Without a variable it returns an empty function, and typed text goes nowhere.
std::function<void(const std::string&)> CWidgetTags::MakeTextSetter(const std::string* variable)
{
    if (!variable)
        return nullptr;
    return [this, name = *variable](const std::string& text) { m_engine.GetVariables().SetString(name, text); };
}

// Any "type" other than "field", including no type at all, chooses text input printed into the
// current message layer. The handler always answers false; the TimedWait state, not the answer,
// holds the script until EndInput ends it.
bool CWidgetTags::TagIme(const CScriptBlock& block, Restoring)
{
    if (!m_graphics) {
        m_engine.LogAt(CNavarel::LogError, block, "[%s] no drawing back end shows text input", block.GetName().c_str());
        return false;
    }
    CWidgetEnvironment& environment = GetEnvironment();
    // This reference points into the block and is used only before the handler returns.
    const std::string& initial = GetTextParam(block, "default");
    const std::string* variable = block.FindParam("varname");
    // A new input replaces the one before, whose hooks go first.
    ReleaseInput();
    if (GetTextParam(block, "type") == "field") {
        // A missing coordinate or size reads as 0.
        m_textFieldRect = CRect(GetIntParam(block, "left", 0), GetIntParam(block, "top", 0),
            GetIntParam(block, "width", 0), GetIntParam(block, "height", 0), RectForm::LeftTopWidthHeight);
        m_textField = std::make_shared<CTextField>(environment, ConvertFromUtf8(environment.charset, TextFieldFace));
        m_graphics->GetOverlayObjects().insert_or_assign(TextFieldOverlay, m_textField);
        PlaceTextField(initial);
        m_textField->SetOnChange(MakeTextSetter(variable));
        m_textField->SetOnEnter([this] { EndInput(); });
    } else {
        m_ime = std::make_unique<CIme>(environment);
        // The layer stays empty when the current message layer id is not among the interface
        // objects or is not a text renderer, because dynamic_pointer_cast then gives null.
        std::weak_ptr<CTextRenderer> layer;
        const auto& objects = m_graphics->GetInterfaceObjects();
        if (const auto found = objects.find(m_text.GetCurrentId()); found != objects.end())
            layer = std::dynamic_pointer_cast<CTextRenderer>(found->second.object);
        m_ime->Start(layer, 0, 0, initial);
        m_ime->SetOnChange(MakeTextSetter(variable));
        m_ime->SetOnEnter([this] { EndInput(); });
    }
    m_engine.SetWaitState(CNavarel::WaitState::TimedWait);
    return false;
}

// The fit is stored before the field is shown, so Update compares against the fit actually used.
// Position is value times scale plus offset; size is value times scale alone, truncated toward
// zero. For example, left 100, scale 1.5 and offsetX 40 give 190, and width 200 gives 300.
void CWidgetTags::PlaceTextField(const std::string& text)
{
    const float scale = m_graphics->GetScale();
    const float offsetX = m_graphics->GetOffsetX();
    const float offsetY = m_graphics->GetOffsetY();
    m_placedScale = scale;
    m_placedOffsetX = offsetX;
    m_placedOffsetY = offsetY;
    const auto toWindow = [](std::int32_t value, float factor, float offset) {
        return static_cast<std::int32_t>(static_cast<float>(value) * factor + offset);
    };
    // A field that cannot be shown leaves the script waiting, as the input
    // can still be ended another way.
    static_cast<void>(m_textField->Show(toWindow(m_textFieldRect.GetLeft(), scale, offsetX),
        toWindow(m_textFieldRect.GetTop(), scale, offsetY), toWindow(m_textFieldRect.GetWidth(), scale, 0.0f),
        toWindow(m_textFieldRect.GetHeight(), scale, 0.0f), text));
}

// This runs inside the control's own Enter handling, so the control is destroyed at the next
// Update rather than here. The wait is ended only if the engine is still in TimedWait, leaving any
// other wait state untouched.
void CWidgetTags::EndInput()
{
    m_deferredActions.push_back([this] { ReleaseInput(); });
    if (m_engine.GetState() == CNavarel::WaitState::TimedWait)
        m_engine.EndWait();
}

// With nothing open, this only resets null pointers. The field's overlay entry is removed before
// the field is released.
void CWidgetTags::ReleaseInput()
{
    if (m_textField && m_graphics)
        m_graphics->GetOverlayObjects().erase(TextFieldOverlay);
    m_textField.reset();
    m_ime.reset();
}

bool CWidgetTags::TagSlider(const CScriptBlock& block, Restoring)
{
    // Without graphics the tag is skipped silently, unlike "ime", which logs.
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    auto& objects = m_graphics->GetInterfaceObjects();
    const auto existing = objects.find(id);
    // Message layers share the map; a slider never replaces one.
    if (existing != objects.end() && !dynamic_cast<CUISlider*>(existing->second.object.get())) {
        m_engine.LogAt(
            CNavarel::LogError, block, "[%s] %s is a message layer, not a slider", block.GetName().c_str(), id.c_str());
        return false;
    }
    auto slider = std::make_shared<CUISlider>(
        m_graphics->GetLayerFactory(), m_graphics->GetSurfaceFactory(), m_graphics->GetLoaders(), *m_pointer);
    CUISlider::CSetup setup;
    setup.x = GetIntParam(block, "x", 0);
    setup.y = GetIntParam(block, "y", 0);
    setup.width = FindInt(block, "width");
    setup.height = FindInt(block, "height");
    setup.backgroundPath = FindText(block, "background_path");
    setup.controllerPath = FindText(block, "controller_path");
    setup.minimum = FindInt(block, "var_min");
    setup.maximum = FindInt(block, "var_max");
    // The slider starts at the variable's current integer value, or 0 if it is undefined, and
    // writes each new position back as an integer.
    if (const std::string* variable = block.FindParam("var_name")) {
        const CVariant* value = m_engine.GetVariables().Find(*variable);
        setup.now = value ? value->GetInt() : 0;
        setup.onSlide = [this, name = *variable](std::int32_t slid) { m_engine.GetVariables().SetInt(name, slid); };
    }
    // A true answer from Setup is taken as failure: the bad-parameters message is logged and
    // nothing is stored.
    if (slider->Setup(setup)) {
        m_engine.LogAt(CNavarel::LogError, block, BadParametersMessage, block.GetName().c_str());
        return false;
    }
    // An existing slider with the same id is replaced.
    objects.insert_or_assign(id, CGraphicContext::CInterfaceObject {std::move(slider), false});
    return false;
}

bool CWidgetTags::TagUiDel(const CScriptBlock& block, Restoring)
{
    if (!m_graphics)
        return false;
    auto& objects = m_graphics->GetInterfaceObjects();
    // A missing id or a non-slider object is ignored without a log.
    const auto found = objects.find(GetTextParam(block, "id"));
    // Message layers share the map; "uidel" removes interface objects only.
    if (found != objects.end() && dynamic_cast<CUISlider*>(found->second.object.get())) {
        objects.erase(found);
        // Requests a redraw so the removed slider disappears from the next frame.
        m_graphics->RequestRedraw();
    }
    return false;
}

bool CWidgetTags::TagDialog(const CScriptBlock& block, Restoring)
{
    // The variable names are stored before the box opens, because OnDialogClosed writes them later
    // from the callback. An absent name is stored as empty, meaning "write nothing".
    const std::string* result = block.FindParam("varname");
    const std::string* text = block.FindParam("textfield");
    m_resultVariable = result ? *result : std::string();
    m_textVariable = text ? *text : std::string();
    m_engine.SetWaitState(CNavarel::WaitState::Dialog);
    bool failed = !m_graphics;
    if (!failed) {
        CWidgetEnvironment& environment = GetEnvironment();
        if (!m_dialog) {
            // One box object is reused for every later "dialog" until GetEnvironment drops it.
            m_dialog = std::make_shared<CDialog>(environment, DialogFace);
            m_graphics->GetOverlayObjects().insert_or_assign(DialogOverlay, m_dialog);
        }
        // A varname adds Cancel, and a textfield turns the box into an input box. A true answer
        // from Open is taken as failure.
        failed = m_dialog->Open(GetTextParam(block, "title"), GetTextParam(block, "message"),
            result ? CDialog::Buttons::OkCancel : CDialog::Buttons::Ok,
            text ? CDialog::Mode::Input : CDialog::Mode::Message,
            [this](bool ok, const std::string& typed) { OnDialogClosed(ok, typed); });
    }
    if (failed) {
        // Nothing else could end the wait: the box counts as cancelled.
        m_engine.LogAt(
            CNavarel::LogError, block, "[%s] the box cannot be shown; it counts as cancelled", block.GetName().c_str());
        OnDialogClosed(false, std::string());
    }
    // The handler always answers true, so stepping stops for this frame even when the box closed
    // at once.
    return true;
}

// The result variable gets 1 for OK and 0 otherwise, and the text variable gets the typed text,
// which is empty when the box could not be shown. The wait is ended only if the engine is still in
// the Dialog state.
void CWidgetTags::OnDialogClosed(bool ok, const std::string& text)
{
    if (!m_resultVariable.empty())
        m_engine.GetVariables().SetInt(m_resultVariable, ok ? 1 : 0);
    if (!m_textVariable.empty())
        m_engine.GetVariables().SetString(m_textVariable, text);
    if (m_engine.GetState() == CNavarel::WaitState::Dialog)
        m_engine.EndWait();
}

}  // namespace navarel
