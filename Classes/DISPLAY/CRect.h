#pragma once

#include "DISPLAY/Geometry.h"

namespace navarel {

// How the four numbers of a rectangle's constructor are read.
enum class RectForm { LeftTopRightBottom, LeftTopWidthHeight };

// Whether moving one edge keeps the size (the opposite edge follows) or keeps
// the opposite edge (the size changes).
enum class EdgeMove { KeepOppositeEdge, KeepSize };

// A rectangle kept in both forms at once: left, top, width, height and the
// inclusive right and bottom. Every setter updates both. Arithmetic wraps
// like 32-bit integers instead of overflowing, because script values reach
// these setters unchecked.
class CRect : public IRect {
public:
    CRect() = default;
    CRect(int a, int b, int c, int d, RectForm form);
    // Copies all six values as they are, so that a copy compares equal.
    explicit CRect(const IRect& other);
    CRect(const CRect& other) = default;
    CRect& operator=(const CRect& other) = default;

    int GetLeft() const override { return m_left; }
    int GetTop() const override { return m_top; }
    int GetRight() const override { return m_right; }
    int GetBottom() const override { return m_bottom; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    virtual long long GetArea() const { return static_cast<long long>(m_width) * m_height; }
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    bool Contains(int x, int y) const { return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom; }
    // Equal when left, top, right and bottom are equal.
    bool operator==(const CRect& other) const;

    virtual void SetLeft(int value, EdgeMove move);
    virtual void SetLeft(int value) { SetLeft(value, EdgeMove::KeepOppositeEdge); }
    virtual void SetTop(int value, EdgeMove move);
    virtual void SetTop(int value) { SetTop(value, EdgeMove::KeepOppositeEdge); }
    virtual void SetRight(int value, EdgeMove move);
    virtual void SetRight(int value) { SetRight(value, EdgeMove::KeepOppositeEdge); }
    virtual void SetBottom(int value, EdgeMove move);
    virtual void SetBottom(int value) { SetBottom(value, EdgeMove::KeepOppositeEdge); }
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);

    // The common part of two rectangles; an empty result has width or
    // height 0.
    CRect Intersect(const CRect& other) const;

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_right = 0;
    int m_bottom = 0;
};

}  // namespace navarel
