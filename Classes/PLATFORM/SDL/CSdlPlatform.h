#pragma once

#include "PLATFORM/CPlatformBase.h"

namespace navarel::platform {

// The window system of the user's display through SDL's video subsystem.
class CSdlPlatform : public CPlatformBase {
public:
    // Check IsOpen after construction; error then tells why it failed.
    explicit CSdlPlatform(std::string& error);
    ~CSdlPlatform() override;

    bool IsOpen() const { return m_open; }
    CIntSize GetDesktopSize() const override;
    // The window system adds its frames outside the client area SDL places.
    CIntSize GetFrameSize(std::uint32_t) const override { return {}; }

    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowParameters& parameters, std::string& error) override;
    void ShowMessageBox(
        IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override;

private:
    void GatherEvents() override;
    void WaitForEvents(std::uint32_t milliseconds) override;

    bool m_open = false;
};

}  // namespace navarel::platform
