#pragma once

#include "DISPLAY/CDisplayObject.h"
#include "WIDGET/CEditBox.h"
#include "WIDGET/CTextLine.h"
#include "WIDGET/WidgetEnvironment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace navarel {

class ILayer;

namespace platform {
struct CWindowMessage;
}

// A message box or text-input box drawn over the game screen in the look of
// a plain system box: a title bar, a read-only text or a one-line edit box,
// and OK (and Cancel) buttons. It takes the keyboard and the mouse buttons
// while it is open: Tab moves the focus, Enter closes it with OK (not within
// the first half second, so a key meant for the game does not close it),
// Escape with Cancel, a click on a button with that button, Space with the
// focused button. One object serves every box of the run.
//
// It is a display object for the graphics context's extra objects, drawn in
// window pixels; closed, it draws nothing.
class CDialog : public CDisplayObject {
public:
    // Called as the box closes: OK or not, and the text of its edit box (in
    // message mode the message shown, each line ended by "\r\n").
    using ClosedHandler = std::function<void(bool ok, const std::string& text)>;
    enum class Buttons { Ok, OkCancel };
    enum class Mode { Message, Input };
    enum class Focus { Edit, Ok, Cancel };

    static constexpr std::uint32_t EnterGuardMilliseconds = 500;
    static constexpr int TitleBarHeight = 24;

    // The face of every text of the box.
    CDialog(const CWidgetEnvironment& environment, std::string face);
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    ~CDialog() override;

    bool IsOpen() const { return m_open; }
    // The client area of the open box in window pixels (below its title
    // bar), and the focus.
    int GetBoxLeft() const { return m_boxLeft; }
    int GetBoxTop() const { return m_boxTop; }
    int GetBoxWidth() const { return m_boxWidth; }
    int GetBoxHeight() const { return m_boxHeight; }
    Focus GetFocus() const { return m_focus; }

    // Opens the box centred in the main window's client area, its texts in
    // the game's charset (lines of the message end at "\n"). True on
    // failure (no window to show it in); nothing is open then.
    [[nodiscard]] bool Open(
        const std::string& caption, const std::string& message, Buttons buttons, Mode mode, ClosedHandler onClosed);
    // False when the box took the message.
    bool OnMessage(platform::CWindowMessage& message);

protected:
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    struct CButton {
        std::shared_ptr<ILayer> face;
        std::shared_ptr<ILayer> focusedFace;
        std::unique_ptr<CTextLine> label;
        int left = 0;
        int top = 0;
    };

    void MakeButton(CButton& button, const char* label, int left, int top);
    bool HandleKey(int key);
    bool HandleClick(int x, int y);
    void MoveFocus();
    // Calls the handler, then takes the box away.
    void Close(bool ok);
    std::unique_ptr<CTextLine> MakeLine(const std::string& text, std::uint32_t colour) const;

    const CWidgetEnvironment& m_environment;
    std::string m_face;
    ClosedHandler m_onClosed;
    bool m_open = false;
    Mode m_mode = Mode::Message;
    bool m_withCancel = false;
    Focus m_focus = Focus::Ok;
    std::uint32_t m_openedAt = 0;
    std::string m_messageText;
    int m_boxLeft = 0;
    int m_boxTop = 0;
    int m_boxWidth = 0;
    int m_boxHeight = 0;
    std::shared_ptr<ILayer> m_frame;
    std::shared_ptr<ILayer> m_titleBar;
    std::unique_ptr<CTextLine> m_caption;
    std::shared_ptr<ILayer> m_messageField;
    std::vector<std::unique_ptr<CTextLine>> m_messageLines;
    std::unique_ptr<CEditBox> m_edit;
    CButton m_ok;
    CButton m_cancel;
    // Window pixels: the box ignores the screen fit of the walk.
    CMatrix2D m_windowPixels;
};

}  // namespace navarel
