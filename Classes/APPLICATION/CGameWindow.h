#pragma once

#include "APPLICATION/CWindow.h"
#include "APPLICATION/WindowFitting.h"

namespace navarel {

// The game's window: fits itself to the desktop when the requested size is
// too large, keeps its client aspect ratio while the user resizes it (when
// fixed aspect is on), and switches to a borderless full screen over the
// whole desktop and back.
class CGameWindow : public CWindow {
public:
    using CWindow::CWindow;

    // 0 while in full screen.
    int GetX() const override { return m_fullScreen ? 0 : CWindow::GetX(); }
    int GetY() const override { return m_fullScreen ? 0 : CWindow::GetY(); }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsFixedAspect() const { return m_fixedAspect; }

    // Corrects the rectangle of a Sizing message while fixed aspect is on;
    // always leaves the message to the hooks and the default handling.
    bool WindowProc(platform::CWindowMessage& message) override;

    // Create; when the window is larger than the desktop, Create again with
    // the largest client area of the same aspect ratio that fits (see
    // FitToDesktop). True on failure.
    [[nodiscard]] virtual bool CreateFitting(int x, int y, int width, int height, int icon, std::string_view className,
        std::string_view title, std::uint32_t style, int showCommand, CWindow* parent);
    // Enters or leaves the borderless full screen; leaving returns to the
    // stored position, client size and style.
    virtual void ToggleFullScreen();
    void SetFixedAspect(bool fixedAspect) { m_fixedAspect = fixedAspect; }

    // For the scenario tags: the "caption" tag sets the title with
    // CWindow::SetTitle; the cursor is shown or hidden here, moved through
    // CInput::SetCursor.
    void SetCursorVisible(bool visible);

private:
    bool m_fullScreen = false;
    bool m_fixedAspect = false;
    SizingAxis m_sizingAxis = SizingAxis::Width;
};

}  // namespace navarel
