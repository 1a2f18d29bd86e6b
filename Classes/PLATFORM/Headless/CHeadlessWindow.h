#pragma once

#include "PLATFORM/CPlatformWindowBase.h"
#include "PLATFORM/IPresenter.h"

#include <string>
#include <string_view>

namespace navarel::platform {

class CHeadlessPlatform;

// A window that exists only in memory. Geometry changes take effect at once
// and post their Size messages like a real window's; presented frames are
// dropped.
class CHeadlessWindow : public CPlatformWindowBase, private IPresenter {
public:
    CHeadlessWindow(CMessageQueue& queue, const CHeadlessPlatform& platform, const CWindowParameters& parameters);

    IPresenter& GetPresenter() override { return *this; }

    void SetTitle(std::string_view utf8) override { SetTitleText(utf8); }
    void SetStyle(std::uint32_t bits) override;
    void SetOuterRect(const CWindowRect& outer) override;
    void SetFullScreen(bool fullScreen) override;
    // A shown window is the foreground window: nothing else runs here.
    void Show() override;
    void Hide() override { SetVisibleFlag(false); }
    void SetCursorVisible(bool visible) override { SetCursorVisibleFlag(visible); }
    void WarpCursor(CIntPoint client) override;
    void StartTextInput(const CWindowRect&) override { SetTextInputFlag(true); }
    void StopTextInput() override { SetTextInputFlag(false); }
    // The clipboard of a headless run lives in the window.
    std::string GetClipboardText() const override { return m_clipboard; }
    void SetClipboardText(std::string_view utf8) override { m_clipboard = utf8; }
    void AcceptSizing(const CWindowRect& outer) override { SetOuterRect(outer); }

private:
    int GetClientWidth() const override { return GetClientSize().width; }
    int GetClientHeight() const override { return GetClientSize().height; }
    void Present(const std::uint8_t*, int, int, int, int, int) override { }

    // The client size of the outer rectangle for the current style.
    CIntSize ClientSizeOf(const CWindowRect& outer) const;

    const CHeadlessPlatform& m_platform;
    // Where full screen returns to.
    CWindowRect m_windowedOuter;
    std::string m_clipboard;
};

}  // namespace navarel::platform
