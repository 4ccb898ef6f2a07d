// Canvas fitting and screen ↔ world ↔ local conversions for camera and overlay canvases.
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, OverlayCanvasCoversTheScreenInScreenPixels) {
  Canvas* canvas = MakeCanvas("Hud", RenderMode::Overlay);
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_NEAR(canvas->Transform().Size().x, 1080, 1e-3);
  EXPECT_NEAR(canvas->Transform().Size().y, 1920, 1e-3);
  // A 200 × 100 child 100 canvas units right of centre: 50 screen pixels right of the middle.
  SceneObject* child = MakeTarget(&canvas->Owner(), "Child", {200, 100}, {100, 0});
  const Vector3 world = child->Transform().Position();
  EXPECT_NEAR(world.x, 320, 1e-3);
  EXPECT_NEAR(world.y, 480, 1e-3);
  const Vector2 screen = canvas->WorldToScreenPoint(world);
  EXPECT_NEAR(screen.x, 320, 1e-3);
  EXPECT_NEAR(screen.y, 480, 1e-3);
}

TEST_F(CanvasTest, CameraCanvasWorldIsReferencePixelsWhateverTheScreen) {
  Canvas* canvas = MakeCanvas("Stage", RenderMode::Camera);
  EXPECT_NEAR(canvas->Transform().Position().x, 540, 1e-3);
  EXPECT_NEAR(canvas->Transform().Position().y, 960, 1e-3);
  const Vector3 w = canvas->ScreenToWorldPoint({270, 480});
  EXPECT_NEAR(w.x, 540, 1e-3);
  EXPECT_NEAR(w.y, 960, 1e-3);
  const Vector2 s = canvas->WorldToScreenPoint({1080, 1920, 0});
  EXPECT_NEAR(s.x, 540, 1e-3);
  EXPECT_NEAR(s.y, 960, 1e-3);
}

TEST_F(CanvasTest, CameraCanvasLetterboxesAWiderScreenAndRefitsOnResize) {
  Canvas* canvas = MakeCanvas("Stage", RenderMode::Camera);
  Screen::SetSize(1000, 1000);
  Step();  // canvases re-fit at the layout step
  const float s = 1000.0f / 1920.0f;
  EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-6);
  const Vector2 origin = canvas->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(origin.x, (1000 - 1080 * s) / 2, 1e-3);
  EXPECT_NEAR(origin.y, 0, 1e-3);
  const Vector3 back = canvas->ScreenToWorldPoint(origin);
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST_F(CanvasTest, ScreenPointToLocalPointThroughRotatedRectangles) {
  struct Case {
    RenderMode mode;
    float rotation;
    Vector2 pivot;
    Vector2 screen;
    Vector2 expectedLocal;
  };
  // A 200 × 100 rectangle centred on the canvas (screen 270, 480).
  const Case cases[] = {
      {RenderMode::Overlay, 0, {0.5f, 0.5f}, {270, 480}, {0, 0}},
      // Overlay: 10 screen px = 20 canvas units.
      {RenderMode::Overlay, 0, {0.5f, 0.5f}, {280, 470}, {20, -20}},
      // Camera: the same 10 screen px are 20 reference pixels.
      {RenderMode::Camera, 0, {0.5f, 0.5f}, {280, 470}, {20, -20}},
      // Rotated 90° counter-clockwise: screen up is local +x.
      {RenderMode::Overlay, 90, {0.5f, 0.5f}, {270, 490}, {20, 0}},
      {RenderMode::Camera, -90, {0.5f, 0.5f}, {270, 490}, {-20, 0}},
      // Pivot at the lower-left corner: the rectangle's centre is local (100, 50).
      {RenderMode::Overlay, 0, {0, 0}, {270, 480}, {0, 0}},
  };
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas("C", c.mode);
    SceneObject* rect = MakeTarget(&canvas->Owner(), "R", {200, 100});
    rect->Transform().SetPivot(c.pivot);
    rect->Transform().SetLocalRotation(c.rotation);
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->Transform(), c.screen, canvas, local));
    EXPECT_NEAR(local.x, c.expectedLocal.x, 1e-3) << "rotation " << c.rotation;
    EXPECT_NEAR(local.y, c.expectedLocal.y, 1e-3) << "rotation " << c.rotation;
    // The canvas is found by itself when not given.
    Vector2 again;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->Transform(), c.screen, nullptr, again));
    EXPECT_NEAR(again.x, local.x, 1e-4);
    Destroy(&canvas->Owner());
  }
}

TEST_F(CanvasTest, CollapsedRectangleHasNoLocalPoint) {
  Canvas* canvas = MakeCanvas();
  SceneObject* rect = MakeTarget(&canvas->Owner(), "R", {200, 100});
  rect->Transform().SetLocalScale({0, 1, 1});
  Vector2 local{5, 5};
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->Transform(), {270, 480}, canvas, local));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect->Transform(), {270, 480}, canvas));
}

TEST_F(CanvasTest, ContainsScreenPointHonoursTheRotatedShape) {
  Canvas* canvas = MakeCanvas();
  SceneObject* rect = MakeTarget(&canvas->Owner(), "R", {400, 40});
  rect->Transform().SetLocalRotation(90);  // now 20 px wide and 200 px tall on screen
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rect->Transform(), {270, 570}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rect->Transform(), {350, 480}));
}

}  // namespace
}  // namespace dm::test
