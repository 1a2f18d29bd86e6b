/*
 * Keeps a rectangle's edge form and size form in step. Each setter writes the value it is given
 * and recomputes the partner value through FarEdge or SpanSize, so right = left + width - 1 and
 * bottom = top + height - 1 hold after every call, with sums wrapped at 32 bits. Intersect works
 * on the edge form and rebuilds its result through the edge constructor.
 */
#include "DISPLAY/CRect.h"

#include <algorithm>
#include <cstdint>

namespace navarel {

namespace {

// 32-bit wrapping arithmetic: the results the engine always had, without
// signed overflow.
int WrapAdd(int a, int b)
{
    // Unsigned addition wraps modulo 2^32, so INT_MAX plus 1 comes back as INT_MIN instead of
    // overflowing.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The inclusive far edge of a span that starts at start and is size long.
int FarEdge(int start, int size)
{
    // For start 10 and size 5, this gives 10 + 5 - 1 = 14, the last column inside the span.
    return WrapSub(WrapAdd(start, size), 1);
}

// The size of a span from start to the inclusive far edge.
int SpanSize(int start, int farEdge)
{
    // This inverts FarEdge: start 10 with far edge 14 gives 14 - 10 + 1 = 5. A far edge of 9 gives
    // 0, and 8 gives -1.
    return WrapAdd(WrapSub(farEdge, start), 1);
}

}  // namespace

// m_left and m_top are set in the initializer list first because SetWidth and SetHeight derive
// right and bottom from them. For example, (10, 20, 5, 3) in width form gives right 14 and bottom
// 22.
CRect::CRect(int a, int b, int c, int d, RectForm form) : m_left(a), m_top(b)
{
    switch (form) {
    case RectForm::LeftTopWidthHeight:
        SetWidth(c);
        SetHeight(d);
        return;
    case RectForm::LeftTopRightBottom:
        m_right = c;
        m_bottom = d;
        m_width = SpanSize(a, c);
        m_height = SpanSize(b, d);
        return;
    }
}

CRect::CRect(const IRect& other)
    : m_left(other.GetLeft()), m_top(other.GetTop()), m_width(other.GetWidth()), m_height(other.GetHeight()),
      m_right(other.GetRight()), m_bottom(other.GetBottom())
{
}

bool CRect::operator==(const CRect& other) const
{
    return m_left == other.m_left && m_top == other.m_top && m_right == other.m_right && m_bottom == other.m_bottom;
}

void CRect::SetLeft(int value, EdgeMove move)
{
    m_left = value;
    switch (move) {
    case EdgeMove::KeepSize: m_right = FarEdge(value, m_width); return;
    case EdgeMove::KeepOppositeEdge: m_width = SpanSize(value, m_right); return;
    }
}

void CRect::SetTop(int value, EdgeMove move)
{
    m_top = value;
    switch (move) {
    case EdgeMove::KeepSize: m_bottom = FarEdge(value, m_height); return;
    case EdgeMove::KeepOppositeEdge: m_height = SpanSize(value, m_bottom); return;
    }
}

void CRect::SetRight(int value, EdgeMove move)
{
    m_right = value;
    switch (move) {
    // When the size is kept, the left edge follows the right one. Right 20 with width 5 gives 21 -
    // 5 = 16, and FarEdge(16, 5) is 20 again.
    case EdgeMove::KeepSize: m_left = WrapSub(WrapAdd(value, 1), m_width); return;
    case EdgeMove::KeepOppositeEdge: m_width = SpanSize(m_left, value); return;
    }
}

void CRect::SetBottom(int value, EdgeMove move)
{
    m_bottom = value;
    switch (move) {
    case EdgeMove::KeepSize: m_top = WrapSub(WrapAdd(value, 1), m_height); return;
    case EdgeMove::KeepOppositeEdge: m_height = SpanSize(m_top, value); return;
    }
}

void CRect::SetWidth(int value)
{
    m_width = value;
    m_right = FarEdge(m_left, value);
}

void CRect::SetHeight(int value)
{
    m_height = value;
    m_bottom = FarEdge(m_top, value);
}

CRect CRect::Intersect(const CRect& other) const
{
    if (IsEmpty() || other.IsEmpty()) {
        return CRect();
    }
    // Both are non-empty, so their edges are ordered and the 64-bit sizes
    // below cannot wrap.
    const int left = std::max(m_left, other.m_left);
    const int top = std::max(m_top, other.m_top);
    const int right = std::min(m_right, other.m_right);
    const int bottom = std::min(m_bottom, other.m_bottom);
    // Disjoint inputs leave a far edge before its near edge. Lefts 0 and 10 with rights 5 and 15
    // give left 10 and right 5, which is answered as the default empty rectangle.
    if (right < left || bottom < top) {
        return CRect();
    }
    return CRect(left, top, right, bottom, RectForm::LeftTopRightBottom);
}

}  // namespace navarel
