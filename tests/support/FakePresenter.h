#pragma once

#include "PLATFORM/IPresenter.h"

namespace navarel::test {

// A window client area of a fixed size that only counts what it is shown.
class FakePresenter : public platform::IPresenter {
public:
    FakePresenter(int width, int height) : m_width(width), m_height(height) { }

    int GetClientWidth() const override { return m_width; }
    int GetClientHeight() const override { return m_height; }
    void Present(const std::uint8_t*, int, int x, int y, int width, int height) override
    {
        ++presented;
        lastX = x;
        lastY = y;
        lastWidth = width;
        lastHeight = height;
    }

    int presented = 0;
    int lastX = 0;
    int lastY = 0;
    int lastWidth = 0;
    int lastHeight = 0;

private:
    int m_width = 0;
    int m_height = 0;
};

}  // namespace navarel::test
