// Rectangle placement maths: anchors, stretch, pivots, rotation, world conversions and caching.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "platform/rect_transform.h"

namespace dm::test {
namespace {

// Places child rectangles under a known root and compares positions, corners and sizes with values
// worked out by hand. This helper takes a world point and a flat expected point, so z is not
// checked. Most tests build the root with MakeRoot, whose centre at (200, 100) is the starting
// point for the numbers, then change a child or its parent and read the world values back. Reads
// come after the changes because they have to reflect the latest state of the whole parent chain.
void ExpectNear(Vector3 actual, Vector2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class RectTransformTest : public EngineFixture {
 protected:
  // A 400 × 200 root rectangle whose lower-left corner is at world (0, 0).
  SceneObject* MakeRoot() {
    SceneObject* root = Create("Root");
    // Centred on (200, 100) with half sizes 200 and 100, which puts the lower-left corner at (0,
    // 0).
    root->Transform().Place({0.5f, 0.5f}, {400, 200}, {200, 100});
    return root;
  }
};

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectangleInsideItsParent) {
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector2 expectedSize;
    Vector2 expectedLowerLeft;  // world
  };
  // Second row, worked through: the anchor is the root's corner (400, 200), the offset of -10 puts
  // the pivot at (390, 190), and as the pivot is the child's own upper-right corner, taking away
  // 100 × 50 gives (290, 140).
  const Case cases[] = {
      // Fixed size at the parent's centre, pivot centred.
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {100, 50}, {150, 75}},
      // Anchored to the upper-right corner with the pivot there too.
      {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {100, 50}, {290, 140}},
      // Stretched horizontally with 20 px less width, bottom-anchored.
      {{0, 0}, {1, 0}, {0.5f, 0}, {-20, 30}, {0, 5}, {380, 30}, {10, 5}},
      // Fully stretched: size delta adds to the parent's size.
      {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0}},
  };
  SceneObject* root = MakeRoot();
  for (const Case& c : cases) {
    SceneObject* child = Create("Child", root);
    RectTransform& t = child->Transform();
    t.SetAnchors(c.anchorMin, c.anchorMax);
    t.SetPivot(c.pivot);
    t.SetSizeDelta(c.sizeDelta);
    t.SetAnchoredPosition(c.anchored);
    // Size is the parent's size times the anchor span, plus the size delta. In the third row the
    // width is 400 × 1 - 20 = 380 and, with no vertical span, the height is just 30.
    EXPECT_NEAR(t.Size().x, c.expectedSize.x, 1e-3);
    EXPECT_NEAR(t.Size().y, c.expectedSize.y, 1e-3);
    Vector3 corners[4];
    t.GetWorldCorners(corners);
    ExpectNear(corners[0], c.expectedLowerLeft);
    // Corner 0 is the lower left and corner 2 the upper right. Adding the size is enough only
    // because nothing here is rotated or scaled.
    ExpectNear(corners[2], c.expectedLowerLeft + c.expectedSize);
    Destroy(child);
  }
}

TEST_F(RectTransformTest, StretchInsetsKeepThePivotBetweenTheInsets) {
  SceneObject* root = MakeRoot();
  SceneObject* child = Create("Child", root);
  child->Transform().SetPivot({0.25f, 0.75f});
  // The order is left, bottom, right, top: the far corner is (400 - 30, 200 - 40) = (370, 160).
  // The pivot is off centre on purpose, as a formula that is right only for a centred pivot would
  // miss these corners. It ends up at (10 + 0.25 × 360, 20 + 0.75 × 140) = (100, 125).
  child->Transform().Stretch(10, 20, 30, 40);
  Vector3 corners[4];
  child->Transform().GetWorldCorners(corners);
  ExpectNear(corners[0], {10, 20});
  ExpectNear(corners[2], {370, 160});
}

TEST_F(RectTransformTest, RotatedAndScaledParentsCompose) {
  SceneObject* root = MakeRoot();
  root->Transform().SetLocalRotation(90);
  root->Transform().SetLocalScale({2, 2, 1});
  SceneObject* child = Create("Child", root);
  child->Transform().Place({0.5f, 0.5f}, {10, 10}, {50, 0});
  // 50 local units to the right become 100 world units upwards.
  ExpectNear(child->Transform().Position(), {200, 200});
  EXPECT_NEAR(child->Transform().Rotation(), 90, 1e-3);
  EXPECT_NEAR(child->Transform().LossyScale().x, 2, 1e-5);
  // World → local undoes it.
  const Vector3 local = child->Transform().InverseTransformPoint({200, 220, 0});
  EXPECT_NEAR(local.x, 10, 1e-3);
  EXPECT_NEAR(local.y, 0, 1e-3);
}

TEST_F(RectTransformTest, SetPositionUnderATransformedParentLandsOnTheWorldPoint) {
  SceneObject* root = MakeRoot();
  root->Transform().SetLocalRotation(30);
  // Unequal scales together with a rotation make the order of the inverse steps matter; with a
  // uniform scale a swapped order would go unnoticed.
  root->Transform().SetLocalScale({0.5f, 1.5f, 1});
  SceneObject* child = Create("Child", root);
  // Anchored to a corner, the child's anchored position differs from its offset to the parent's
  // pivot, so SetPosition has to allow for the anchor as well.
  child->Transform().SetAnchors({0, 1}, {0, 1});
  child->Transform().SetPosition({123, -45, 0});
  ExpectNear(child->Transform().Position(), {123, -45});
}

TEST_F(RectTransformTest, ChangingThePivotMovesTheRectangleAroundTheAnchoredPoint) {
  SceneObject* root = MakeRoot();
  SceneObject* child = Create("Child", root);
  child->Transform().Place({0.5f, 0.5f}, {100, 100}, {0, 0});
  // The anchored position stays at (0, 0) while the rectangle moves: its lower-left corner goes
  // from (150, 50) to (200, 100).
  child->Transform().SetPivot({0, 0});
  Vector3 corners[4];
  child->Transform().GetWorldCorners(corners);
  ExpectNear(corners[0], {200, 100});  // the lower-left corner now sits on the anchor
}

TEST_F(RectTransformTest, CachedWorldMatricesFollowParentChangesAndReparenting) {
  SceneObject* a = MakeRoot();
  SceneObject* b = Create("B");
  SceneObject* child = Create("Child", a);
  child->Transform().Place({0.5f, 0.5f}, {10, 10}, {0, 0});
  // This read is needed, not just a check: it gives the cache a value that could go stale when the
  // parent moves.
  ExpectNear(child->Transform().Position(), {200, 100});
  a->Transform().SetAnchoredPosition({300, 100});
  ExpectNear(child->Transform().Position(), {300, 100});
  // Passing false keeps the child's local placement instead of its world one, so it jumps to the
  // new parent at the origin.
  child->SetParent(b, false);
  ExpectNear(child->Transform().Position(), {0, 0});
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAccountsForTheAnchorSpan) {
  SceneObject* root = MakeRoot();
  SceneObject* child = Create("Child", root);
  child->Transform().SetAnchors({0, 0}, {0.5f, 1});
  // The anchors span half the width and the full height, 200 × 200 units. The delta is what
  // remains: 300 - 200 = 100 and 50 - 200 = -150, so a negative delta is normal for a child
  // smaller than its span.
  child->Transform().SetSizeWithCurrentAnchors({300, 50});
  EXPECT_NEAR(child->Transform().Size().x, 300, 1e-3);
  EXPECT_NEAR(child->Transform().Size().y, 50, 1e-3);
  EXPECT_NEAR(child->Transform().SizeDelta().x, 100, 1e-3);
  EXPECT_NEAR(child->Transform().SizeDelta().y, -150, 1e-3);
}

}  // namespace
}  // namespace dm::test
