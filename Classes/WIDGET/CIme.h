#pragma once

#include "WIDGET/IIme.h"
#include "WIDGET/WidgetEnvironment.h"

#include <memory>
#include <string>

namespace navarel {

namespace platform {
struct CWindowMessage;
}

// Text input printed into a message layer: the layer is cleared and shows
// the committed text, then the input method's composition underlined, then
// "_" as the cursor. Keys and text come from the main window's messages;
// the input method shows its candidate list in its own window.
class CIme : public IIme {
public:
    explicit CIme(const CWidgetEnvironment& environment);
    CIme(const CIme&) = delete;
    CIme& operator=(const CIme&) = delete;
    ~CIme() override;

    std::string GetText() const override { return m_text; }
    const std::string& GetComposition() const { return m_composition; }
    bool IsFinished() const { return m_finished; }

    void Start(std::weak_ptr<CTextRenderer> renderer, std::int32_t, std::int32_t, const std::string& text) override;
    void SetOnChange(ChangeHandler handler) override { m_onChange = std::move(handler); }
    void SetOnEnter(EnterHandler handler) override { m_onEnter = std::move(handler); }
    // False when the input took the message.
    bool OnMessage(platform::CWindowMessage& message);
    // Clears the layer and prints the input into it; nothing while inactive,
    // finished or when the layer is gone.
    void Redraw();
    // Ends input: the layer is let go, the texts emptied, the hook removed
    // and text input switched off.
    void Close();

private:
    const CWidgetEnvironment& m_environment;
    std::weak_ptr<CTextRenderer> m_renderer;
    bool m_active = false;
    std::string m_text;
    ChangeHandler m_onChange;
    EnterHandler m_onEnter;
    bool m_finished = false;
    std::string m_composition;
};

}  // namespace navarel
