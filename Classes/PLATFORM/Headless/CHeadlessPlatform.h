#pragma once

#include "PLATFORM/CPlatformBase.h"

namespace navarel::platform {

// A window system without a display: windows exist in memory on a desktop
// of the given size, frames (for styles that have one) have the given size,
// a shown window has the focus, frames presented go nowhere and message
// boxes are one line on standard error. Input comes only from Inject, so a
// run is the same every time.
class CHeadlessPlatform : public CPlatformBase {
public:
    CHeadlessPlatform(CIntSize desktop, CIntSize frame);

    CIntSize GetDesktopSize() const override { return m_desktop; }
    CIntSize GetFrameSize(std::uint32_t style) const override;

    std::unique_ptr<IPlatformWindow> CreateWindow(const CWindowParameters& parameters, std::string& error) override;
    void ShowMessageBox(
        IPlatformWindow* owner, std::string_view text, std::string_view caption, MessageBoxIcon icon) override;

private:
    CIntSize m_desktop;
    CIntSize m_frame;
};

}  // namespace navarel::platform
