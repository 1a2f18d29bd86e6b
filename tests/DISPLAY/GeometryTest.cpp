/*
 * Tests of CRect and CMatrix2D. CRect keeps inclusive right and bottom edges (right = left + width
 * − 1) in step with width and height, whichever form built it and whichever edge is set. CMatrix2D
 * holds the affine values a, b, tx, c, d, ty; its operations post-multiply, and it offers
 * inversion and epsilon-based comparison.
 */
#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/CRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navarel {
namespace {

// Checks all six values at once, so each form of the rectangle is seen to agree with the other.
void ExpectRect(const CRect& r, int left, int top, int width, int height, int right, int bottom)
{
    EXPECT_EQ(r.GetLeft(), left);
    EXPECT_EQ(r.GetTop(), top);
    EXPECT_EQ(r.GetWidth(), width);
    EXPECT_EQ(r.GetHeight(), height);
    EXPECT_EQ(r.GetRight(), right);
    EXPECT_EQ(r.GetBottom(), bottom);
}

TEST(CRect, BothConstructionFormsKeepInclusiveEdges)
{
    // Right = 10 + 30 − 1 = 39 and bottom = 20 + 40 − 1 = 59.
    ExpectRect(CRect(10, 20, 30, 40, RectForm::LeftTopWidthHeight), 10, 20, 30, 40, 39, 59);
    ExpectRect(CRect(10, 20, 39, 59, RectForm::LeftTopRightBottom), 10, 20, 30, 40, 39, 59);
    // An empty default rectangle reports right and bottom as 0, not −1.
    ExpectRect(CRect(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(CRect(0, 0, 5, 6, RectForm::LeftTopWidthHeight).GetArea(), 30);
}

TEST(CRect, EdgeSettersKeepSizeOrOppositeEdge)
{
    CRect r(10, 20, 30, 40, RectForm::LeftTopWidthHeight);
    // KeepSize moves the right edge along with the left (34); the plain call below keeps the right
    // edge and widens the rectangle to 35.
    r.SetLeft(5, EdgeMove::KeepSize);
    ExpectRect(r, 5, 20, 30, 40, 34, 59);
    r.SetLeft(0);
    ExpectRect(r, 0, 20, 35, 40, 34, 59);
    // Keeping the size 35 with right at 50 puts left at 50 − 35 + 1 = 16.
    r.SetRight(50, EdgeMove::KeepSize);
    ExpectRect(r, 16, 20, 35, 40, 50, 59);
    r.SetRight(20);
    ExpectRect(r, 16, 20, 5, 40, 20, 59);
    r.SetTop(0, EdgeMove::KeepSize);
    ExpectRect(r, 16, 0, 5, 40, 20, 39);
    r.SetBottom(9);
    ExpectRect(r, 16, 0, 5, 10, 20, 9);
    r.SetBottom(100, EdgeMove::KeepSize);
    ExpectRect(r, 16, 91, 5, 10, 20, 100);
    // Width and height setters keep left and top and move the far edges: 16 + 7 − 1 = 22 and 91 +
    // 2 − 1 = 92.
    r.SetWidth(7);
    r.SetHeight(2);
    ExpectRect(r, 16, 91, 7, 2, 22, 92);
}

TEST(CRect, EqualityComparesEdgesAndAssignmentCopiesBothForms)
{
    const CRect a(1, 2, 3, 4, RectForm::LeftTopWidthHeight);
    CRect b;
    b = a;
    EXPECT_TRUE(a == b);
    ExpectRect(b, 1, 2, 3, 4, 3, 5);
    EXPECT_FALSE(a == CRect(1, 2, 4, 4, RectForm::LeftTopWidthHeight));
}

TEST(CRect, HugeValuesWrapInsteadOfOverflowing)
{
    // 2147483600 + 100 − 1 passes the int maximum, and the test expects a negative right edge and
    // an empty intersection.
    CRect r(2147483600, 0, 100, 1, RectForm::LeftTopWidthHeight);
    EXPECT_LT(r.GetRight(), 0);
    EXPECT_TRUE(r.Intersect(CRect(0, 0, 100, 100, RectForm::LeftTopWidthHeight)).IsEmpty());
}

void ExpectMatrix(const CMatrix2D& m, float a, float b, float tx, float c, float d, float ty)
{
    EXPECT_FLOAT_EQ(m.GetA(), a);
    EXPECT_FLOAT_EQ(m.GetB(), b);
    EXPECT_FLOAT_EQ(m.GetTx(), tx);
    EXPECT_FLOAT_EQ(m.GetC(), c);
    EXPECT_FLOAT_EQ(m.GetD(), d);
    EXPECT_FLOAT_EQ(m.GetTy(), ty);
}

TEST(CMatrix2D, OperationsPostMultiply)
{
    CMatrix2D m;
    m.Translate(10, 20);
    m.Scale(2, 3);
    // Translate(1, 1) after Scale(2, 3) adds (2, 3) to the translation, giving 12 and 23; point
    // (1, 1) then maps to (2 + 12, 3 + 23) = (14, 26).
    m.Translate(1, 1);  // in the scaled space: moves by (2, 3)
    ExpectMatrix(m, 2, 0, 12, 0, 3, 23);
    float x = 0;
    float y = 0;
    m.TransformPoint(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 14);
    EXPECT_FLOAT_EQ(y, 26);
}

TEST(CMatrix2D, RotationByQuarterTurnSnapsToExactZeros)
{
    CMatrix2D m;
    // The angle is in radians, built from pi in float precision.
    m.Rotate(90.0f / 180.0f * 3.1415927410125732f);
    // cos(pi/2) in float is about -4.4e-8, below the epsilon.
    EXPECT_EQ(m.GetA(), 0.0f);
    EXPECT_EQ(m.GetD(), 0.0f);
    // With b = −1 and c = 1, point (1, 0) maps to (0, 1).
    EXPECT_FLOAT_EQ(m.GetB(), -1.0f);
    EXPECT_FLOAT_EQ(m.GetC(), 1.0f);
    float x = 0;
    float y = 0;
    m.TransformPoint(1, 0, x, y);  // clockwise on a screen whose y points down
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 1);
}

TEST(CMatrix2D, InvertUndoesAndLeavesSingularMatricesAlone)
{
    CMatrix2D m;
    m.Translate(5, -7);
    m.Rotate(0.3f);
    m.Scale(2, 0.5f);
    // MatrixCopy::Inverted builds the inverse; mapping a point there and back must return it to
    // within 1e-4.
    const CMatrix2D inverse(m, MatrixCopy::Inverted);
    float x = 0;
    float y = 0;
    float bx = 0;
    float by = 0;
    m.TransformPoint(3, 4, x, y);
    inverse.TransformPoint(x, y, bx, by);
    EXPECT_NEAR(bx, 3, 1e-4);
    EXPECT_NEAR(by, 4, 1e-4);

    CMatrix2D singular;
    singular.Translate(4, 5);
    // Scale 0 on x gives a zero determinant; Invert then leaves a = 0, d = 1 and the translation
    // (4, 5) as they were.
    singular.Scale(0, 1);
    singular.Invert();
    ExpectMatrix(singular, 0, 0, 4, 0, 1, 5);
}

TEST(CMatrix2D, ComparisonsUseTheFloatEpsilon)
{
    CMatrix2D a;
    // A translation of 1e-8 is below the epsilon, so b counts as equal to the identity.
    CMatrix2D b(1.0f, 0.0f, 1e-8f, 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(a.IsEqual(b));
    CMatrix2D moved;
    moved.Translate(3, 0);
    EXPECT_FALSE(a.IsEqual(moved));
    // IsSameLinear ignores translation, and a pure translation has no linear part; a mirror's −1
    // scale does.
    EXPECT_TRUE(a.IsSameLinear(moved));
    EXPECT_FALSE(moved.HasLinearPart());
    CMatrix2D mirrored;
    mirrored.Scale(-1, 1);
    EXPECT_TRUE(mirrored.HasLinearPart());
    EXPECT_FALSE(a.IsSameLinear(mirrored));
}

}  // namespace
}  // namespace navarel
