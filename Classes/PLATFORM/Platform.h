#pragma once

#include "PLATFORM/IPlatform.h"
#include "PLATFORM/WindowGeometry.h"

#include <memory>
#include <string>

namespace navarel::platform {

enum class PlatformKind {
    // Windows on the user's display (SDL).
    Display,
    // No display at all: windows exist in memory, the desktop has the size
    // given, message boxes go to standard error, and sound uses a driver
    // that plays nothing.
    Headless,
};

struct CPlatformSettings {
    PlatformKind m_kind = PlatformKind::Display;
    // Headless only: the desktop, and the frame of windows that have one.
    CIntSize m_desktop {1920, 1080};
    CIntSize m_frame {0, 0};
};

// The window system for this process; null on failure (no display), with the
// reason in error.
std::unique_ptr<IPlatform> CreatePlatform(const CPlatformSettings& settings, std::string& error);

}  // namespace navarel::platform
