#pragma once

namespace navarel::platform {

struct CIntPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CIntPoint&) const = default;
};

struct CIntSize {
    int width = 0;
    int height = 0;
    bool operator==(const CIntSize&) const = default;
};

// A window rectangle on the desktop as the window system gives it: right and
// bottom lie just outside, so the width is right - left.
struct CWindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    bool operator==(const CWindowRect&) const = default;
};

}  // namespace navarel::platform
