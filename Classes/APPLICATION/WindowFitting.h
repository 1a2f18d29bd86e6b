#pragma once

#include "PLATFORM/WindowGeometry.h"
#include "PLATFORM/WindowMessage.h"

namespace navarel {

// Position and client size of a window.
struct CWindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CWindowPlacement&) const = default;
};

// The largest client area of the aspect ratio width : height whose window
// (client plus frame) fits the desktop, centred on the axis with room to
// spare and at 0 on the other. The other side is rounded to the nearest
// pixel, halves up, computed exactly from the integers.
CWindowPlacement FitToDesktop(int width, int height, platform::CIntSize desktop, platform::CIntSize frame);

// Which side led the last aspect correction while the user resizes.
enum class SizingAxis { Width, Height };

// Corrects the proposed outer rectangle of a window being resized so that
// its client area keeps the aspect ratio aspectWidth : aspectHeight. The side
// that leads is decided by comparing the proposal with the current
// rectangle and by the axis that led last time (updated here); the other
// side follows, truncated, and the edge dragged decides which edge of the
// other side moves.
platform::CWindowRect KeepAspectWhileSizing(const platform::CWindowRect& proposed, const platform::CWindowRect& current,
    platform::SizingEdge edge, int aspectWidth, int aspectHeight, platform::CIntSize frame, SizingAxis& axis);

}  // namespace navarel
