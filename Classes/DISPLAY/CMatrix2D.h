#pragma once

namespace navarel {

enum class MatrixCopy { Plain, Inverted };

// A 2D affine transform: x' = a*x + b*y + tx, y' = c*x + d*y + ty, in 32-bit
// floats. Every mutating operation except SetIdentity snaps values below the
// float epsilon to exactly 0, so that a rotation by 90 degrees yields clean
// zeros and a pure translation is recognised as one.
class CMatrix2D {
public:
    static constexpr float kEpsilon = 1.1920929e-7f;

    CMatrix2D() = default;
    CMatrix2D(const CMatrix2D& other) = default;
    CMatrix2D(const CMatrix2D& other, MatrixCopy copy);
    CMatrix2D(float a, float b, float tx, float c, float d, float ty);
    CMatrix2D& operator=(const CMatrix2D& other) = default;
    virtual ~CMatrix2D() = default;

    float GetA() const { return m_a; }
    float GetB() const { return m_b; }
    float GetTx() const { return m_tx; }
    float GetC() const { return m_c; }
    float GetD() const { return m_d; }
    float GetTy() const { return m_ty; }
    void TransformPoint(float x, float y, float& outX, float& outY) const;
    // All six values within the float epsilon of the other's.
    bool IsEqual(const CMatrix2D& other) const;
    // The same test on a, b, c and d only.
    bool IsSameLinear(const CMatrix2D& other) const;
    // Anything but a pure translation.
    bool HasLinearPart() const;

    void SetIdentity();
    // The following post-multiply: the new transform is applied first.
    void Translate(float x, float y);
    void Scale(float sx, float sy);
    void Rotate(float radians);
    // Leaves a singular matrix unchanged.
    void Invert();

private:
    void SnapToZero();

    float m_a = 1.0f;
    float m_b = 0.0f;
    float m_tx = 0.0f;
    float m_c = 0.0f;
    float m_d = 1.0f;
    float m_ty = 0.0f;
};

}  // namespace navarel
