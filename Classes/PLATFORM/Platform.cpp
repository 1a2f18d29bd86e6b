/*
 * Builds the window system the settings ask for: a headless one with the given desktop and frame
 * sizes, or an SDL one, dropped and null when it did not open, its constructor having received
 * error.
 */
#include "PLATFORM/Platform.h"

#include "PLATFORM/Headless/CHeadlessPlatform.h"
#include "PLATFORM/SDL/CSdlPlatform.h"

namespace navarel::platform {

std::unique_ptr<IPlatform> CreatePlatform(const CPlatformSettings& settings, std::string& error)
{
    switch (settings.m_kind) {
    case PlatformKind::Headless: return std::make_unique<CHeadlessPlatform>(settings.m_desktop, settings.m_frame);
    case PlatformKind::Display: {
        auto platform = std::make_unique<CSdlPlatform>(error);
        if (!platform->IsOpen())
            return nullptr;
        return platform;
    }
    }
    return nullptr;
}

}  // namespace navarel::platform
