/*
 * Implements the affine matrix. Comparisons allow an absolute float-epsilon tolerance on each
 * value. Translate, Scale, Rotate and Invert post-multiply or replace the values in place, then
 * snap tiny results to exact zero.
 */
#include "DISPLAY/CMatrix2D.h"

#include <cmath>

namespace navarel {

namespace {

bool Near(float x, float y)
{
    // The tolerance is absolute, not relative to the values' size.
    return std::fabs(x - y) < CMatrix2D::kEpsilon;
}

void Snap(float& value)
{
    if (std::fabs(value) < CMatrix2D::kEpsilon) {
        value = 0.0f;
    }
}

}  // namespace

// The matrix is copied first and then inverted in place, so a singular source yields a plain copy.
CMatrix2D::CMatrix2D(const CMatrix2D& other, MatrixCopy copy) : CMatrix2D(other)
{
    switch (copy) {
    case MatrixCopy::Plain: return;
    case MatrixCopy::Inverted: Invert(); return;
    }
}

CMatrix2D::CMatrix2D(float a, float b, float tx, float c, float d, float ty)
    : m_a(a), m_b(b), m_tx(tx), m_c(c), m_d(d), m_ty(ty)
{
}

void CMatrix2D::TransformPoint(float x, float y, float& outX, float& outY) const
{
    outX = m_a * x + m_b * y + m_tx;
    outY = m_c * x + m_d * y + m_ty;
}

bool CMatrix2D::IsEqual(const CMatrix2D& other) const
{
    return IsSameLinear(other) && Near(m_tx, other.m_tx) && Near(m_ty, other.m_ty);
}

bool CMatrix2D::IsSameLinear(const CMatrix2D& other) const
{
    return Near(m_a, other.m_a) && Near(m_b, other.m_b) && Near(m_c, other.m_c) && Near(m_d, other.m_d);
}

bool CMatrix2D::HasLinearPart() const
{
    return m_a != 1.0f || m_b != 0.0f || m_c != 0.0f || m_d != 1.0f;
}

void CMatrix2D::SetIdentity()
{
    *this = CMatrix2D();
}

void CMatrix2D::Translate(float x, float y)
{
    // The offset is taken in the current axes. For example, with a = 2 a translation by 3 adds 6
    // to tx.
    m_tx += m_a * x + m_b * y;
    m_ty += m_c * x + m_d * y;
    SnapToZero();
}

void CMatrix2D::Scale(float sx, float sy)
{
    // a and c scale with the x axis, and b and d with the y axis.
    m_a *= sx;
    m_c *= sx;
    m_b *= sy;
    m_d *= sy;
    SnapToZero();
}

void CMatrix2D::Rotate(float radians)
{
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // The current linear part is multiplied on the right by the rotation [cos, -sin; sin, cos]. At
    // 90 degrees, the float cosine comes out near -4.4e-8 and SnapToZero turns it into 0.
    const float a = m_a * cosine + m_b * sine;
    const float b = m_b * cosine - m_a * sine;
    const float c = m_c * cosine + m_d * sine;
    const float d = m_d * cosine - m_c * sine;
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    SnapToZero();
}

void CMatrix2D::Invert()
{
    const float det = m_a * m_d - m_b * m_c;
    // Only an exact zero determinant is refused. A nearly singular matrix inverts to very large
    // values.
    if (det == 0.0f) {
        return;
    }
    const float a = m_d / det;
    const float b = -m_b / det;
    const float c = -m_c / det;
    const float d = m_a / det;
    // The inverse's offset is minus the inverted linear part applied to the old offset.
    const float tx = (m_b * m_ty - m_d * m_tx) / det;
    const float ty = (m_c * m_tx - m_a * m_ty) / det;
    *this = CMatrix2D(a, b, tx, c, d, ty);
    SnapToZero();
}

void CMatrix2D::SnapToZero()
{
    Snap(m_a);
    Snap(m_b);
    Snap(m_tx);
    Snap(m_c);
    Snap(m_d);
    Snap(m_ty);
}

}  // namespace navarel
