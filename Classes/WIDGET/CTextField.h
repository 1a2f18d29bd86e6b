#pragma once

#include "DISPLAY/CDisplayObject.h"
#include "WIDGET/CEditBox.h"
#include "WIDGET/ITextField.h"
#include "WIDGET/WidgetEnvironment.h"

#include <cstdint>

namespace navarel {

namespace platform {
struct CWindowMessage;
}

// The text field of the game window: a drawn edit box placed in window
// pixels over the game screen (so it keeps its place and size when the
// screen fit changes, as a child window would), with the keyboard while it
// exists. Enter within the first second after it appeared is swallowed, so
// the key that started the scene does not end the input at once; Alt
// combinations are left to the main window, so Alt+F4 still quits.
//
// It is a display object for the graphics context's extra objects; its own
// transform is not used, the window's pixels are.
class CTextField : public ITextField, public CDisplayObject {
public:
    // Enter is taken only after this many milliseconds.
    static constexpr std::uint32_t EnterGuardMilliseconds = 1000;

    // The face of the field's text.
    CTextField(const CWidgetEnvironment& environment, std::string face);
    CTextField(const CTextField&) = delete;
    CTextField& operator=(const CTextField&) = delete;
    // Gives the keyboard back: the hook goes and text input ends.
    ~CTextField() override;

    std::int32_t GetLeft() const override { return m_left; }
    std::int32_t GetTop() const override { return m_top; }
    std::int32_t GetWidth() const override { return m_width; }
    std::int32_t GetHeight() const override { return m_height; }
    std::string GetText() const override { return m_box.GetEditor().GetText(); }

    // The font is as high as the field.
    [[nodiscard]] bool Show(
        std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height, const std::string& text) override;
    void SetOnChange(ChangeHandler handler) override { m_onChange = std::move(handler); }
    void SetOnEnter(EnterHandler handler) override { m_onEnter = std::move(handler); }
    // The main window's messages while the field is shown; false when the
    // field took the message.
    bool OnMessage(platform::CWindowMessage& message);

protected:
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    const CWidgetEnvironment& m_environment;
    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    ChangeHandler m_onChange;
    EnterHandler m_onEnter;
    bool m_shown = false;
    std::uint32_t m_createdAt = 0;
    CEditBox m_box;
    // Window pixels: the field ignores the screen fit of the walk.
    CMatrix2D m_windowPixels;
};

}  // namespace navarel
