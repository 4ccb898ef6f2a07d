// Scroll views: dragging the content, inertia after release, elastic and clamped bounds, and a
// drag restarted with the same pointer event.
#include <gtest/gtest.h>

#include "platform/ui/scroll_rect.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Restarts the drag once after the content was shifted, as list views do when they add items.
class ShiftingScroll : public ScrollRect {
 public:
  void OnDrag(PointerEventData& e) override {
    if (shiftPending) {
      shiftPending = false;
      content->SetAnchoredPosition(content->AnchoredPosition() + Vector2{0, 100});
      ScrollRect::OnEndDrag(e);
      ScrollRect::OnBeginDrag(e);
    }
    ScrollRect::OnDrag(e);
  }
  bool shiftPending = false;
};

class ScrollRectTest : public UiFixture {
 protected:
  template <class T = ScrollRect>
  T* Build() {
    Canvas* canvas = MakeCanvas();
    // Viewport 400 × 800 canvas units (200 × 400 screen px) centred; content 400 × 2000 anchored top.
    SceneObject* view = MakeTarget(&canvas->Owner(), "View", {400, 800});
    content = Create("Content", view);
    content->Transform().SetAnchors({0.5f, 1}, {0.5f, 1});
    content->Transform().SetPivot({0.5f, 1});
    content->Transform().SetSizeDelta({400, 2000});
    content->Transform().SetAnchoredPosition({0, 0});
    T* scroll = view->AddComponent<T>();
    scroll->content = &content->Transform();
    scroll->horizontal = false;
    Step();
    return scroll;
  }
  float Y() { return content->Transform().AnchoredPosition().y; }

  SceneObject* content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentWithThePointer) {
  ScrollRect* scroll = Build();
  Press({270, 400});
  for (int i = 1; i <= 10; ++i) MoveTo({270, 400.0f + 10 * i});
  EXPECT_TRUE(scroll->IsDragging());
  // The drag begins at the first move past the threshold (410): 90 screen px = 180 canvas units.
  EXPECT_NEAR(Y(), 180, 1e-3);
  Events().InjectPointerUp({270, 500});
  Step();
  EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAndDecays) {
  ScrollRect* scroll = Build();
  Press({270, 300});
  for (int i = 1; i <= 10; ++i) MoveTo({270, 300.0f + 10 * i});
  Release({270, 400});
  const float atRelease = Y();
  EXPECT_GT(scroll->Velocity().y, 600);  // the finger moved 1200 units/s
  StepFrames(10);
  const float later = Y();
  EXPECT_GT(later, atRelease + 50);
  const float v1 = scroll->Velocity().y;
  StepFrames(10);
  EXPECT_LT(scroll->Velocity().y, v1);
  RunFor(5);
  EXPECT_EQ(scroll->Velocity().y, 0);
  // It stops inside its bounds: at most the content's overhang of 1200.
  EXPECT_LE(Y(), 1200 + 1e-3);
}

TEST_F(ScrollRectTest, ElasticBoundsResistOverscrollAndSpringBack) {
  ScrollRect* scroll = Build();
  scroll->inertia = false;
  Press({270, 400});
  for (int i = 1; i <= 10; ++i) MoveTo({270, 400.0f - 10 * i});  // pull down past the top
  EXPECT_LT(Y(), 0);
  EXPECT_GT(Y(), -200);  // rubber band: less than the 200 units dragged
  Release({270, 300});
  RunFor(1.0);
  EXPECT_NEAR(Y(), 0, 0.5);
}

TEST_F(ScrollRectTest, ClampedBoundsNeverOverscroll) {
  ScrollRect* scroll = Build();
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Press({270, 400});
  for (int i = 1; i <= 10; ++i) MoveTo({270, 400.0f - 10 * i});
  EXPECT_NEAR(Y(), 0, 1e-3);
  Release({270, 300});
}

TEST_F(ScrollRectTest, ARestartedDragContinuesFromTheShiftedContent) {
  auto* scroll = Build<ShiftingScroll>();
  Press({270, 300});
  MoveTo({270, 310});  // begin drag: +20 units
  const float before = Y();
  scroll->shiftPending = true;
  MoveTo({270, 320});  // shift by 100, restart, then +0 from the restart point
  EXPECT_NEAR(Y(), before + 100, 1e-3);
  MoveTo({270, 330});
  EXPECT_NEAR(Y(), before + 120, 1e-3);  // the finger continues without a jump back
  Release({270, 330});
}

// The view outlives what it links to: a destroyed content or viewport is let go of, mid-drag and
// mid-fling, without reading the freed object or logging a fault.
TEST_F(ScrollRectTest, DestroyedContentOrViewportIsLetGoOf) {
  for (const bool destroyContent : {true, false}) {
    SCOPED_TRACE(destroyContent ? "content destroyed" : "viewport destroyed");
    log.Sink().Clear();
    ScrollRect* scroll = Build();
    SceneObject* viewport = Create("Viewport", &scroll->Owner());
    viewport->Transform().Stretch();
    scroll->viewport = &viewport->Transform();
    Press({270, 300});
    for (int i = 1; i <= 5; ++i) MoveTo({270, 300.0f + 10 * i});
    Release({270, 350});
    ASSERT_GT(scroll->Velocity().y, 0) << "still flinging when the link goes";
    Destroy(destroyContent ? content : viewport);
    EXPECT_EQ(static_cast<bool>(scroll->content), !destroyContent);
    EXPECT_EQ(static_cast<bool>(scroll->viewport), destroyContent);
    StepFrames(5);  // the destroyed object's memory is freed at the end of the first of these
    Drag({270, 300}, {270, 400});
    StepFrames(5);
    EXPECT_TRUE(scroll->IsAlive());
    EXPECT_EQ(log.Sink().Lines().size(), 0u) << log.Sink().Lines()[0].message;
    if (!destroyContent) {
      // Without its viewport the view measures against its own rectangle and still scrolls.
      EXPECT_GT(Y(), 0);
    }
    Destroy(&scroll->Owner());
    Step();
  }
}

}  // namespace
}  // namespace dm::test
