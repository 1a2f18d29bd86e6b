/*
 * Runs a typed-text session for a message layer. Start hooks the main window's messages and turns
 * on text input. OnMessage grows the committed text or the composition and calls Redraw, which
 * reports the text to the change handler and reprints the layer. Enter marks the session finished;
 * after that, messages pass on and nothing is redrawn until Close or a new Start.
 */
#include "WIDGET/CIme.h"

#include "APPLICATION/CWindow.h"
#include "FILE/CharsetText.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"
#include "PLATFORM/WindowMessage.h"
#include "TEXT/CTextRenderer.h"
#include "WIDGET/CTextEditor.h"

namespace navarel {

CIme::CIme(const CWidgetEnvironment& environment) : m_environment(environment)
{
}

CIme::~CIme()
{
    Close();
}

void CIme::Start(std::weak_ptr<CTextRenderer> renderer, std::int32_t, std::int32_t, const std::string& text)
{
    // Ends any running session first, so the hook is not added twice and old text is dropped; the
    // two position arguments are not used.
    Close();
    m_environment.window.AddMessageHook(
        ImeHookKey, [this](platform::CWindowMessage& message) { return OnMessage(message); });
    m_renderer = std::move(renderer);
    m_active = true;
    m_text = text;
    if (platform::IPlatformWindow* window = m_environment.window.GetHandle()) {
        const platform::CIntSize client = window->GetClientSize();
        // The whole client area is given as the input rectangle.
        window->StartTextInput({0, 0, client.width, client.height});
    }
    Redraw();
}

void CIme::Close()
{
    if (!m_active)
        return;
    m_active = false;
    m_renderer.reset();
    m_finished = false;
    m_text.clear();
    m_composition.clear();
    m_environment.window.RemoveMessageHook(ImeHookKey);
    if (platform::IPlatformWindow* window = m_environment.window.GetHandle())
        window->StopTextInput();
}

void CIme::Redraw()
{
    if (!m_active || m_finished)
        return;
    // The handler hears the text on every redraw, before the layer is checked, so it runs even
    // when the layer is gone.
    if (m_onChange)
        m_onChange(m_text);
    const std::shared_ptr<CTextRenderer> layer = m_renderer.lock();
    if (!layer)
        return;
    layer->Clear();
    layer->Print(m_text.c_str());
    CTextRenderer::CProperty property = layer->GetProperty();
    const std::int32_t style = property.style;
    property.style |= TEXT_STYLE_UNDERLINE;
    layer->SetProperty(property);
    layer->Print(m_composition.c_str());
    // Only the composition is underlined; the old style comes back for the "_" mark.
    property.style = style;
    layer->SetProperty(property);
    layer->Print("_");
}

bool CIme::OnMessage(platform::CWindowMessage& message)
{
    using platform::WindowMessage;
    // While inactive or finished, every message passes on.
    if (!m_active || m_finished)
        return true;
    switch (message.m_message) {
    case WindowMessage::Text:
        m_text += ConvertFromUtf8(m_environment.charset, message.m_text);
        m_composition.clear();
        Redraw();
        return false;
    case WindowMessage::Composition:
        m_composition = ConvertFromUtf8(m_environment.charset, message.m_text);
        Redraw();
        return false;
    case WindowMessage::KeyDown:
        // While the input method composes, Backspace and Enter are its own.
        if (!m_composition.empty())
            return false;
        if (message.m_key == platform::vk::Backspace) {
            // On an empty text LastCharacterStart gives 0, so Backspace leaves it empty.
            m_text.resize(LastCharacterStart(m_environment.charset, m_text));
            Redraw();
        } else if (message.m_key == platform::vk::Return) {
            if (m_onChange)
                m_onChange(m_text);
            m_finished = true;
            if (m_onEnter)
                m_onEnter();
        }
        // Every other key press is taken too, so it does not pass on.
        return false;
    default: return true;
    }
}

}  // namespace navarel
