#pragma once

#include "PLATFORM/CMessageQueue.h"
#include "PLATFORM/IPlatform.h"

namespace navarel::platform {

// A window system without a display: windows exist in memory on a desktop
// of the given size, frames (for styles that have one) have the given size,
// a shown window has the focus, frames presented go nowhere and message
// boxes are one line on standard error. Input comes only from Inject, so a
// run is the same every time.
class CHeadlessPlatform : public IPlatform {
public:
    CHeadlessPlatform(CIntSize desktop, CIntSize frame);

    CIntSize GetDesktopSize() const override { return m_desktop; }
    CIntSize GetFrameSize(std::uint32_t style) const override;

    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowParameters& parameters, std::string& error) override;
    bool PeekMessage(CPostedMessage& message) override { return m_queue.Take(message); }
    void DispatchMessage(CPostedMessage& message) override { m_queue.Dispatch(message); }
    void PostMessage(std::uint32_t windowId, const CWindowMessage& message) override
    {
        m_queue.Post(windowId, message);
    }
    void PostQuitMessage(int exitCode) override { m_queue.PostQuit(exitCode); }
    void ShowMessageBox(
        IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override;

private:
    CIntSize m_desktop;
    CIntSize m_frame;
    CMessageQueue m_queue;
};

}  // namespace navarel::platform
