/*
 * A mutable integer point implementing IPoint that starts at (0, 0). Equality compares both
 * coordinates, and each setter changes one coordinate.
 */
#pragma once

#include "DISPLAY/Geometry.h"

namespace navarel {

class CPoint : public IPoint {
public:
    CPoint() = default;
    CPoint(int left, int top) : m_left(left), m_top(top) { }
    CPoint(const CPoint&) = default;
    CPoint& operator=(const CPoint&) = default;

    int GetLeft() const override { return m_left; }
    int GetTop() const override { return m_top; }
    bool operator==(const CPoint& other) const { return m_left == other.m_left && m_top == other.m_top; }

    void SetLeft(int left) { m_left = left; }
    void SetTop(int top) { m_top = top; }

private:
    int m_left = 0;
    int m_top = 0;
};

}  // namespace navarel
