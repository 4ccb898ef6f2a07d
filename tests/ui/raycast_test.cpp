// Ray casts: every hit, front to back, with world positions; layers, masks, activity and flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/layers.h"
#include "platform/ui/mask.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

class RaycastTest : public UiFixture {
 protected:
  std::vector<std::string> HitNames(Vector2 screen) {
    std::vector<std::string> names;
    for (const RaycastResult& r : Events().RaycastAll(screen)) names.push_back(r.sceneObject->Name());
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, HitsComeFrontToBackInDrawingOrder) {
  Canvas* canvas = MakeCanvas();
  SceneObject* back = MakeTarget(&canvas->Owner(), "Back", {400, 400});
  MakeTarget(back, "BackChild", {100, 100});
  MakeTarget(&canvas->Owner(), "Front", {200, 200});
  MakeTarget(&canvas->Owner(), "Elsewhere", {50, 50}, {400, 0});
  EXPECT_EQ(HitNames({270, 480}), (Names{"Front", "BackChild", "Back"}));
  // Reordering siblings changes the order (the front object is drawn first now).
  canvas->Owner().Find("Front")->SetAsFirstSibling();
  EXPECT_EQ(HitNames({270, 480}), (Names{"BackChild", "Back", "Front"}));
}

TEST_F(RaycastTest, CanvasSortOrderDecidesWhichCanvasIsInFront) {
  Canvas* top = MakeCanvas("Top", RenderMode::Overlay, 10);
  Canvas* bottom = MakeCanvas("Bottom", RenderMode::Overlay, 0);
  Canvas* stage = MakeCanvas("Stage", RenderMode::Camera, 0);
  MakeTarget(&top->Owner(), "Popup", {100, 100});
  MakeTarget(&bottom->Owner(), "Hud", {100, 100});
  MakeTarget(&stage->Owner(), "Picture", {100, 100});
  // Same sort order: the camera canvas is drawn first, so the overlay is in front of it.
  EXPECT_EQ(HitNames({270, 480}), (Names{"Popup", "Hud", "Picture"}));
  top->SetSortOrder(-5);
  EXPECT_EQ(HitNames({270, 480}), (Names{"Hud", "Picture", "Popup"}));
}

TEST_F(RaycastTest, InactiveDisabledAndNonTargetGraphicsAreNotHit) {
  Canvas* canvas = MakeCanvas();
  SceneObject* a = MakeTarget(&canvas->Owner(), "A", {100, 100});
  SceneObject* b = MakeTarget(&canvas->Owner(), "B", {100, 100});
  SceneObject* c = MakeTarget(&canvas->Owner(), "C", {100, 100});
  SceneObject* d = MakeTarget(&canvas->Owner(), "D", {100, 100});
  a->SetActive(false);
  b->GetComponent<Graphic>()->SetRaycastTarget(false);
  c->GetComponent<Graphic>()->SetEnabled(false);
  EXPECT_EQ(HitNames({270, 480}), (Names{"D"}));
  Destroy(d);
  EXPECT_TRUE(HitNames({270, 480}).empty());
  a->SetActive(true);
  EXPECT_EQ(HitNames({270, 480}), (Names{"A"}));
}

TEST_F(RaycastTest, HitsCarryWorldPositionsOfTheirCanvasAndLayers) {
  Canvas* stage = MakeCanvas("Stage", RenderMode::Camera);
  SceneObject* area = MakeTarget(&stage->Owner(), "CorrectArea", {300, 300});
  area->SetLayer(NameToLayer("CorrectArea"));
  area->Transform().SetLocalPosition({0, 0, 7});  // the canvas centre, world (540, 960)
  Canvas* hud = MakeCanvas("Hud", RenderMode::Overlay);
  MakeTarget(&hud->Owner(), "Button", {100, 100});
  const auto hits = Events().RaycastAll({280, 490});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].sceneObject->Name(), "Button");
  EXPECT_NEAR(hits[0].worldPosition.x, 280, 1e-3);  // overlay: world = screen
  EXPECT_NEAR(hits[0].worldPosition.y, 490, 1e-3);
  EXPECT_EQ(hits[1].sceneObject->Layer(), 9);
  EXPECT_NEAR(hits[1].worldPosition.x, 560, 1e-3);  // camera: reference pixels
  EXPECT_NEAR(hits[1].worldPosition.y, 980, 1e-3);
  EXPECT_NEAR(hits[1].worldPosition.z, 7, 1e-3);
  EXPECT_EQ(hits[1].screenPosition, (Vector2{280, 490}));
  EXPECT_EQ(hits[1].depth, 1);
}

TEST_F(RaycastTest, RotatedRectanglesAreHitByTheirShapeNotTheirBox) {
  Canvas* canvas = MakeCanvas();
  SceneObject* bar = MakeTarget(&canvas->Owner(), "Bar", {600, 40});
  bar->Transform().SetLocalRotation(45);
  EXPECT_EQ(HitNames({270 + 100, 480 + 100}), (Names{"Bar"}));  // along the diagonal
  EXPECT_TRUE(HitNames({270 + 100, 480 - 100}).empty());        // inside the box, off the bar
}

TEST_F(RaycastTest, MasksClipHitsAndNestedMasksIntersect) {
  Canvas* canvas = MakeCanvas();
  SceneObject* outer = MakeTarget(&canvas->Owner(), "Outer", {400, 400});  // 200 × 200 px on screen
  outer->AddComponent<Mask>();
  outer->Transform().SetLocalRotation(45);
  SceneObject* inner = MakeTarget(outer, "Inner", {400, 400}, {200, 0});
  inner->AddComponent<Mask>();
  SceneObject* content = MakeTarget(inner, "Content", {2000, 2000});
  content->Transform().SetLocalRotation(-45);
  // Screen point of an outer-local point (the canvas halves sizes, the mask turns by 45°).
  auto screenOf = [](float outerX) {
    const float d = outerX * 0.5f * 0.70710678f;
    return Vector2{270 + d, 480 + d};
  };
  // Inside both masks (the right half of the outer one).
  EXPECT_EQ(HitNames(screenOf(100)), (Names{"Content", "Inner", "Outer"}));
  // Inside inner, outside the rotated outer mask: nothing of the masked subtree is hit.
  const Vector2 insideInnerOnly = screenOf(300);
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(outer->Transform(), insideInnerOnly));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(inner->Transform(), insideInnerOnly));
  EXPECT_TRUE(HitNames(insideInnerOnly).empty());
  // A disabled mask no longer clips.
  outer->GetComponent<Mask>()->SetEnabled(false);
  EXPECT_EQ(HitNames(insideInnerOnly), (Names{"Content", "Inner"}));
}

TEST_F(RaycastTest, CollapsedTargetsAreNotHit) {
  Canvas* canvas = MakeCanvas();
  SceneObject* popup = MakeTarget(&canvas->Owner(), "Popup", {300, 300});
  popup->Transform().SetLocalScale({0, 0, 1});
  EXPECT_TRUE(HitNames({270, 480}).empty());
  popup->Transform().SetLocalScale({1, 1, 1});
  EXPECT_EQ(HitNames({270, 480}), (Names{"Popup"}));
}

TEST_F(RaycastTest, ObjectsOutsideAnyCanvasAreNotTargets) {
  SceneObject* loose = Create("Loose");
  loose->Transform().Place({0, 0}, {10000, 10000}, {0, 0});
  loose->AddComponent<Graphic>();
  EXPECT_TRUE(HitNames({270, 480}).empty());
}

}  // namespace
}  // namespace dm::test
