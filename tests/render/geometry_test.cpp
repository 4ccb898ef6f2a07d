// Affine transforms and rectangles: the maths every widget transform relies on.
#include "platform/render/geometry.h"

#include <gtest/gtest.h>

namespace dm {
namespace {

// Checks the transform, rectangle and colour arithmetic against values worked out by hand. Vector
// results go through this helper, which allows 1e-4 per component because sines and cosines of
// right angles are not exact in floats. Exact equality is kept for results that involve no
// rounding, such as the identity fallback and the integer rectangles.
void ExpectVec(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST(Affine2DTest, RotationIsCounterClockwiseInDegrees) {
  ExpectVec(Matrix2D::Rotation(90).Apply({1, 0}), {0, 1});
  ExpectVec(Matrix2D::Rotation(-90).Apply({1, 0}), {0, -1});
  ExpectVec(Matrix2D::Rotation(45).Apply({1, 0}), {0.70710678f, 0.70710678f});
  ExpectVec(Matrix2D::Rotation(180).Apply({2, 3}), {-2, -3});
  EXPECT_NEAR(Matrix2D::Rotation(30).RotationDegrees(), 30, 1e-4f);
}

TEST(Affine2DTest, ProductAppliesRightOperandFirst) {
  const Matrix2D t = Matrix2D::Translation(10, 0) * Matrix2D::Rotation(90);
  // Rotate (1, 0) to (0, 1), then move by 10.
  ExpectVec(t.Apply({1, 0}), {10, 1});
  const Matrix2D trs = Matrix2D::TRS({5, 6}, 90, {2, 3});
  // Scale, then rotate, then move: (1, 1) becomes (2, 3), then (-3, 2), then (2, 8).
  ExpectVec(trs.Apply({1, 1}), {5 - 3, 6 + 2});
  // The call added last applies first: (1, 1) is scaled to (2, 2) and then moved to (3, 4). The
  // other order would give (4, 6).
  ExpectVec(Matrix2D::Identity().Translated(1, 2).Scaled(2, 2).Apply({1, 1}), {3, 4});
}

TEST(Affine2DTest, InverseUndoesTheTransform) {
  const Matrix2D t = Matrix2D::TRS({12, -7}, 33, {1.5f, 0.25f});
  ASSERT_TRUE(t.IsInvertible());
  EXPECT_TRUE((t * t.Inverse()).Near(Matrix2D::Identity(), 1e-5f));
  EXPECT_TRUE((t.Inverse() * t).Near(Matrix2D::Identity(), 1e-5f));
  ExpectVec(t.Inverse().Apply(t.Apply({3, 4})), {3, 4});
  // Subtracting the mapped origin cancels the translation, so ApplyVector must leave the move out.
  ExpectVec(t.ApplyVector({1, 0}) , t.Apply({1, 0}) - t.Apply({0, 0}));
}

TEST(Affine2DTest, SingularTransformHasIdentityInverse) {
  // A zero x scale folds the plane onto a line, so no true inverse exists and callers get the
  // identity.
  const Matrix2D collapsed = Matrix2D::Scaling(0, 1);
  EXPECT_FALSE(collapsed.IsInvertible());
  EXPECT_EQ(collapsed.Inverse(), Matrix2D::Identity());
}

TEST(RectTest, IntersectAndBounds) {
  const Rect a{0, 0, 10, 10}, b{5, 5, 10, 10};
  EXPECT_EQ(a.Intersect(b), (Rect{5, 5, 5, 5}));
  EXPECT_TRUE(a.Intersect({20, 20, 1, 1}).IsEmpty());
  EXPECT_TRUE(a.Contains({0, 0}));
  EXPECT_FALSE(a.Contains({10, 5}));  // half-open
  // The far corner (4, 2) turns to (-2, 4), so the box runs from x = -2 to 0 and y = 0 to 4, with
  // width and height swapped.
  const Rect rotated = TransformBounds(Matrix2D::Rotation(90), {0, 0, 4, 2});
  EXPECT_NEAR(rotated.x, -2, 1e-5f);
  EXPECT_NEAR(rotated.y, 0, 1e-5f);
  EXPECT_NEAR(rotated.w, 2, 1e-5f);
  EXPECT_NEAR(rotated.h, 4, 1e-5f);
}

TEST(ColorTest, ConstructionAndMixing) {
  EXPECT_EQ(Color::FromHex(0xFF8000), Color(1, 128 / 255.0f, 0, 1));
  EXPECT_EQ(Color::White() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
  EXPECT_TRUE(Color::Lerp(Color::Black(), Color::White(), 0.5f).Near({0.5f, 0.5f, 0.5f, 1}, 1e-6f));
  EXPECT_EQ(Color::Clear().a, 0.0f);
}

}  // namespace
}  // namespace dm
