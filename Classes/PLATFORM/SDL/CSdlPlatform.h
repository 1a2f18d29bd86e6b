#pragma once

#include "PLATFORM/CMessageQueue.h"
#include "PLATFORM/IPlatform.h"

namespace navarel::platform {

// The window system of the user's display through SDL's video subsystem.
class CSdlPlatform : public IPlatform {
public:
    // Check IsOpen after construction; error then tells why it failed.
    explicit CSdlPlatform(std::string& error);
    ~CSdlPlatform() override;

    bool IsOpen() const { return m_open; }
    CIntSize GetDesktopSize() const override;
    // The window system adds its frames outside the client area SDL places.
    CIntSize GetFrameSize(std::uint32_t) const override { return {}; }

    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowParameters& parameters, std::string& error) override;
    bool PeekMessage(CPostedMessage& message) override;
    void DispatchMessage(CPostedMessage& message) override { m_queue.Dispatch(message); }
    void PostMessage(std::uint32_t windowId, const CWindowMessage& message) override
    {
        m_queue.Post(windowId, message);
    }
    void PostQuitMessage(int exitCode) override { m_queue.PostQuit(exitCode); }
    void ShowMessageBox(
        IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override;

private:
    // Turns what SDL has delivered into input and messages.
    void GatherEvents();

    bool m_open = false;
    CMessageQueue m_queue;
};

}  // namespace navarel::platform
