/*
 * Puts a CEditBox on screen as the game's text field. Show places it, opens text input at its
 * rectangle and hooks the main window's messages once. OnMessage handles Enter outside a
 * composition itself and gives the rest to the box. The destructor undoes the hook and text input
 * if Show ever succeeded.
 */
#include "WIDGET/CTextField.h"

#include "APPLICATION/CTimer.h"
#include "APPLICATION/CWindow.h"
#include "PLATFORM/IPlatformWindow.h"
#include "PLATFORM/VirtualKeys.h"

namespace navarel {

CTextField::CTextField(const CWidgetEnvironment& environment, std::string face)
    : m_environment(environment), m_box(environment, std::move(face))
{
}

CTextField::~CTextField()
{
    if (!m_shown)
        return;
    m_environment.window.RemoveMessageHook(TextFieldHookKey);
    if (platform::IPlatformWindow* window = m_environment.window.GetHandle())
        window->StopTextInput();
}

bool CTextField::Show(
    std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, const std::string& text)
{
    platform::IPlatformWindow* window = m_environment.window.GetHandle();
    // On failure nothing is stored or hooked.
    if (!window || width <= 0 || height <= 0)
        return true;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // The font size is the height; Place clamps it to 255.
    m_box.Place(left, top, width, height, height);
    // The input method shows its candidates next to the field.
    window->StartTextInput({left, top, left + width, top + height});
    if (!m_shown) {
        m_shown = true;
        // Set only on the first Show, so showing again does not restart the Enter guard.
        m_createdAt = m_environment.timer.GetMilliseconds();
        m_environment.window.AddMessageHook(
            TextFieldHookKey, [this](platform::CWindowMessage& message) { return OnMessage(message); });
    }
    // An empty text keeps what the box already holds.
    if (!text.empty())
        m_box.SetText(text);
    return false;
}

bool CTextField::OnMessage(platform::CWindowMessage& message)
{
    // Every character typed shows the handler the text before it.
    const auto beforeCharacter = [this] {
        if (m_onChange)
            m_onChange(GetText());
    };
    if (message.m_message == platform::WindowMessage::KeyDown && message.m_key == platform::vk::Return &&
        !m_box.IsComposing()) {
        beforeCharacter();
        // Shown at 5000 ms, an Enter at 5800 gives 800, not over 1000, so it is swallowed, yet the
        // change handler has run and the key is still taken.
        const std::uint32_t shownFor = m_environment.timer.GetMilliseconds() - m_createdAt;
        if (shownFor > EnterGuardMilliseconds && m_onEnter)
            m_onEnter();
        return false;
    }
    if (m_box.HandleMessage(message, beforeCharacter))
        return false;
    // The field keeps other keys from the game; Alt combinations go on to
    // the main window.
    return message.m_message != platform::WindowMessage::KeyDown;
}

void CTextField::OnRender(const CMatrix2D&, float alpha, int)
{
    // The world transform is ignored, and the caret is always drawn.
    m_box.Render(m_windowPixels, alpha, true);
}

}  // namespace navarel
