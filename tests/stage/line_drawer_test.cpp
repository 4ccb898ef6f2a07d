// Stroke measurement on a small stage: correct-area hits, leaving and re-entering, release outside.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/anim/particle_system.h"
#include "platform/layers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "stage/line_drawer.h"
#include "support/ui_fixture.h"

namespace dm {
namespace {

// A camera canvas (world = 1080 x 1920 reference units, half size on the 540 x 960 screen) with a
// 600 x 600 drawer in the middle, a correct area inside it and one above it, outside the drawer.
class LineDrawerTest : public test::UiFixture {
 protected:
  LineDrawerTest() {
    LineDrawer::Singleton.Reset();
    canvas = MakeCanvas("Stage", RenderMode::Camera);
    SceneObject* root = &canvas->Owner();
    inner = MakeTarget(root, "Inner", {200, 200}, {0, 0});
    inner->SetLayer(layers::kCorrectArea);
    outer = MakeTarget(root, "Outer", {200, 200}, {0, 500});
    outer->SetLayer(layers::kCorrectArea);
    SceneObject* lineObject = Create("Line", root);
    lineObject->Transform().Stretch();
    line = lineObject->AddComponent<LineRenderer>();
    SceneObject* drawerObject = Create("Drawer", root);
    drawerObject->Transform().Place({0.5f, 0.5f}, {600, 600}, {0, 0});
    drawerObject->AddComponent<Image>()->SetColor({1, 1, 1, 0});
    drawer = drawerObject->AddComponent<LineDrawer>();
    drawer->_lineRenderer = line;
    drawer->_canvas = canvas;
    result_ = drawer->OnDrawEnd().Subscribe([this](const DrawResult& r) { result = r; });
    Step();
  }
  // Screen point of a world point (reference units from the canvas's lower-left).
  Vector2 Screen(float x, float y) { return canvas->WorldToScreenPoint({x, y, 0}); }
  void Finish(Vector2 at) {
    Release(at);
    StepFrames(2);
  }

  Canvas* canvas;
  SceneObject* inner;
  SceneObject* outer;
  LineRenderer* line;
  LineDrawer* drawer;
  std::optional<DrawResult> result;
  Subscription result_;
};

TEST_F(LineDrawerTest, PressAndReleaseOverTheCorrectAreaCountsTwoOfTwo) {
  Press(Screen(540, 960));
  Finish(Screen(540, 960));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->TotalCount, 2);
  EXPECT_EQ(result->CorrectCount, 2);
  EXPECT_EQ(result->Distance, 0);
}

TEST_F(LineDrawerTest, LeavingAndReenteringSkipsThePointsOutsideAndCountsTheJump) {
  Press(Screen(540, 960));
  MoveTo(Screen(600, 960));   // inside: +60
  MoveTo(Screen(1000, 960));  // outside the drawer (its right edge is at 840): ignored
  MoveTo(Screen(1000, 1200));
  EXPECT_FALSE(drawer->IsIn());
  MoveTo(Screen(600, 1200));  // back inside: the straight jump from (600, 960) is 240
  EXPECT_TRUE(drawer->IsIn());
  Finish(Screen(600, 1200));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->TotalCount, 4) << "press, two inside moves, release";
  EXPECT_NEAR(result->Distance, 60 + 240, 1.0f);
  EXPECT_NEAR(result->RectWidth, 60, 1.0f);
  EXPECT_NEAR(result->RectHeight, 240, 1.0f);
}

TEST_F(LineDrawerTest, ReleaseOutsideAddsNoPointButItsCorrectAreaHitStillCounts) {
  Press(Screen(540, 960));
  MoveTo(Screen(560, 960));
  MoveTo(Screen(540, 1460));  // over the outer correct area, outside the drawer
  Finish(Screen(540, 1460));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->TotalCount, 2);
  EXPECT_EQ(result->CorrectCount, 3);
  EXPECT_GT(result->CorrectCount, result->TotalCount);
  EXPECT_EQ(line->PositionCount(), 0) << "the line is gone once the stroke ends";
}

TEST_F(LineDrawerTest, PenPointsShareTheDrawersDepthAndTheLineFollowsThem) {
  Press(Screen(500, 900));
  MoveTo(Screen(520, 920));
  MoveTo(Screen(540, 940));
  EXPECT_EQ(line->PositionCount(), 3);
  for (const Vector3& p : drawer->Positions()) EXPECT_EQ(p.z, drawer->Transform().Position().z);
  Finish(Screen(540, 940));
}

// The drawer only links to the scene's line, dust, cursors and cover: any of them may be destroyed
// mid-stroke (the object, or only the linked component), and the stroke goes on, ends and is
// published without touching freed memory or logging a fault.
TEST_F(LineDrawerTest, DestroyedLinksMidStrokeAreLetGoOf) {
  enum class Link { Dust, Line, Pencil, Eraser, Cover };
  struct Case {
    const char* name;
    Link link;
    bool eraser;
    bool wholeObject;  // destroy the linked object, or only the linked component
  };
  const Case cases[] = {
      {"dust object", Link::Dust, false, true},      {"dust component", Link::Dust, false, false},
      {"line object", Link::Line, false, true},      {"line component", Link::Line, false, false},
      {"pen cursor", Link::Pencil, false, true},     {"eraser cursor", Link::Eraser, true, true},
      {"eraser cover", Link::Cover, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* root = &canvas->Owner();
    SceneObject* lineObject = Create("Line", root);
    lineObject->Transform().Stretch();
    const std::vector<Ref<SceneObject>> made = {Create("Dust", root), lineObject, Create("Pencil", root),
                                                Create("Eraser", root), Create("Cover", root)};
    drawer->_dustEff = made[0]->AddComponent<ParticleSystem>();
    drawer->_lineRenderer = lineObject->AddComponent<LineRenderer>();
    drawer->_drawPencil = made[2];
    drawer->_eraser = made[3];
    drawer->_eraserMasked = made[4];
    drawer->SetIsEraserStage(c.eraser);
    Step();
    log.Sink().Clear();
    result.reset();

    Press(Screen(500, 900));
    MoveTo(Screen(520, 920));  // the dust's transform has been looked up and kept by now
    const Ref<SceneObject>& target = made[static_cast<size_t>(c.link)];
    if (c.wholeObject) {
      Destroy(target.Get());
    } else if (c.link == Link::Dust) {
      Destroy(drawer->_dustEff.Get());
    } else {
      Destroy(drawer->_lineRenderer.Get());
    }
    StepFrames(2);  // the destroyed memory is freed at the end of the first
    MoveTo(Screen(540, 940));
    MoveTo(Screen(560, 960));
    Finish(Screen(560, 960));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->TotalCount, 5) << "press, three moves, release";
    EXPECT_TRUE(drawer->IsAlive());
    EXPECT_EQ(log.Count("rror"), 0) << (log.Sink().Lines().empty() ? "" : log.Sink().Lines()[0].message);

    // The next stroke, with the link gone, is drawn and measured as well.
    result.reset();
    Press(Screen(500, 900));
    MoveTo(Screen(510, 900));
    Finish(Screen(510, 900));
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->Distance, 10, 0.5f);
    EXPECT_EQ(log.Count("rror"), 0);

    for (const Ref<SceneObject>& object : made) {
      if (object) Destroy(object.Get());
    }
    Step();
  }
}

}  // namespace
}  // namespace dm
