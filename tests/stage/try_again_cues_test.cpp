// The stage screen's feedback in the real game scene: a failed stroke's fading copy and the card's
// wobble, the Next entrance and its centred contents, the guide keeping out of the way, and the
// confetti under the captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/line_renderer.h"
#include "scenes/game_scene.h"
#include "stage/card_wobble.h"
#include "stage/pop_in.h"
#include "stage/stroke_ghost.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Drives the running game scene with injected pointer events and checks what the player sees,
// frame by frame. The helpers turn picture points into screen points, play a stroke that ends in
// the release frame, and look up scene objects by name. The tests depend on that timing: the line
// and its copy are checked in the release frame, while the verdict and the wobble need at least
// one more frame. The curve test stands apart and calls the wobble and entrance functions
// directly, without a scene.
class TryAgainCuesTest : public GameFixture {
 protected:
  void SetUp() override {
    StartAt(kGameSceneName);
    RunFor(0.5);
    // The tests draw lines and read the line renderer, so an eraser stage would make them
    // meaningless.
    ASSERT_FALSE(LineDrawer::Singleton->IsEraserStage());
  }
  Vector2 Screen(Vector2 picture) const {
    return LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld(picture));
  }
  // Presses, drags through the points and lifts, ending in the frame of the release.
  void DrawAndLift(const std::vector<Vector2>& screen) {
    // Press, moves and release each get a frame of their own, so the scene handles the points one
    // at a time. The list must not be empty.
    session->Events().InjectPointerDown(screen.front());
    Frames(1);
    for (std::size_t i = 1; i < screen.size(); ++i) {
      session->Events().InjectPointerMove(screen[i]);
      Frames(1);
    }
    session->Events().InjectPointerUp(screen.back());
    Frames(1);
  }
  std::vector<Vector2> WrongStroke() const {
    std::vector<Vector2> points;
    // A straight line from (600, 300) towards (850, 420) in picture units. The step is added up in
    // floating point, so the last point may fall just short of t = 1.
    for (float t = 0; t <= 1.0f; t += 0.1f) points.push_back(Screen({600 + 250 * t, 300 + 120 * t}));
    return points;
  }
  SceneObject& Object(const char* name) {
    SceneObject* o = session->GetEngine().FindObject(name, false);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  LineRenderer& Ghost() { return *Object("StrokeGhost").GetComponent<LineRenderer>(); }
  // The stage screen's own card and picture (other screens have cards of their own).
  SceneObject& StageCard(const char* name) {
    SceneObject* o = Object("StageCanvas").Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
};

TEST_F(TryAgainCuesTest, AFailedStrokeLeavesAFadingCopyWhileTheLineEmptiesAtOnce) {
  const std::vector<Vector2> stroke = WrongStroke();
  DrawAndLift(stroke);
  EXPECT_EQ(LineDrawer::Singleton->_lineRenderer->PositionCount(), 0) << "the drawer's line is gone in the release frame";
  ASSERT_TRUE(IsActive("StrokeGhost"));
  // The drawer still holds the stroke's points after its renderer was emptied, so the copy can be
  // counted against them.
  EXPECT_EQ(std::size_t(Ghost().PositionCount()), LineDrawer::Singleton->Positions().size());
  float last = Ghost().startColor.a;
  EXPECT_GT(last, 0.3f);
  // Fading frame by frame, never coming back, gone after 0.3 s.
  for (int frame = 0; frame < 12; ++frame) {
    Frames(1);
    ASSERT_TRUE(IsActive("StrokeGhost")) << frame;
    EXPECT_LT(Ghost().startColor.a, last) << frame;
    last = Ghost().startColor.a;
  }
  // Waits a whole fade on top of the frames already run, so the copy must be gone whatever the
  // frame length.
  RunFor(StrokeGhost::kFadeSeconds);
  EXPECT_FALSE(IsActive("StrokeGhost"));
  EXPECT_EQ(Flow().WrongCount(), 1);
}

TEST_F(TryAgainCuesTest, ASolvingStrokeLeavesNoCopyOnceJudged) {
  const std::vector<Vector2> answer = session->AnswerStrokeOnScreen();
  DrawAndLift(answer);
  Frames(1);  // the result is published and judged
  // Asserted first, because the checks below say nothing about success if the stroke was judged
  // wrong.
  ASSERT_TRUE(Flow().IsSucceeded());
  EXPECT_FALSE(IsActive("StrokeGhost"));
  EXPECT_EQ(StageCard("Card").Transform().LocalRotation(), 0.0f) << "no wobble for a success";
}

TEST_F(TryAgainCuesTest, TheCardWobblesAfterEveryFailedStrokeAndSettlesStraight) {
  // The second round shows that a card which has settled wobbles again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    DrawAndLift(WrongStroke());
    Frames(1);  // judged
    float largest = 0;
    for (int frame = 0; frame < 18; ++frame) {
      Frames(1);
      const float card = StageCard("Card").Transform().LocalRotation();
      EXPECT_EQ(StageCard("Picture").Transform().LocalRotation(), card) << "the picture turns with its card";
      // The angle swings, so a single frame could catch it near zero; the largest size over 18
      // frames shows the swing.
      largest = std::max(largest, std::fabs(card));
    }
    EXPECT_GT(largest, 0.5f) << attempt;
    EXPECT_LE(largest, CardWobble::kDegrees) << attempt;
    RunFor(0.4);
    // Compared exactly: the card must end at zero, not merely close to it, or small tilts would
    // remain between attempts.
    EXPECT_EQ(StageCard("Card").Transform().LocalRotation(), 0.0f) << attempt;
    EXPECT_EQ(StageCard("Picture").Transform().LocalRotation(), 0.0f) << attempt;
  }
}

TEST(TryAgainCurvesTest, WobbleAndEntranceCurvesStartAndEndWhereTheyShould) {
  const struct {
    float t;
    float wobbleMax;  // |angle| at most
    // Times before the start and long after the end are included, so both curves must hold their
    // end values outside their span. The scale may pass 1 on the way, up to 1.1 at 0.2 s, but must
    // be back at 1 by kSeconds.
    float scaleMin, scaleMax;
  } rows[] = {{-1, 0, PopIn::kStartScale, PopIn::kStartScale},
              {0, 0, PopIn::kStartScale, PopIn::kStartScale},
              {0.03f, CardWobble::kDegrees, PopIn::kStartScale, 1.0f},
              {0.2f, CardWobble::kDegrees, 0.98f, 1.1f},
              {PopIn::kSeconds, CardWobble::kDegrees, 1, 1},
              {CardWobble::kSeconds, 0, 1, 1},
              {5, 0, 1, 1}};
  for (const auto& r : rows) {
    EXPECT_LE(std::fabs(CardWobble::AngleAt(r.t)), r.wobbleMax + 1e-5f) << r.t;
    EXPECT_GE(PopIn::ScaleAt(r.t), r.scaleMin - 1e-5f) << r.t;
    EXPECT_LE(PopIn::ScaleAt(r.t), r.scaleMax + 1e-5f) << r.t;
  }
  // The table only limits the angle from above, so a curve that never moved would pass it; a
  // quarter period in, the card must be past half its full angle.
  EXPECT_GT(std::fabs(CardWobble::AngleAt(CardWobble::kPeriod / 4)), CardWobble::kDegrees / 2);
  EXPECT_LT(PopIn::ScaleAt(0.05f), PopIn::ScaleAt(0.1f));
}

TEST_F(TryAgainCuesTest, NextGrowsInAndItsLabelAndArrowAreCentredTogether) {
  AnswerStroke();
  RunFor(1.0);
  ASSERT_TRUE(IsActive("BtnNext"));
  SceneObject& next = Object("BtnNext");
  EXPECT_LT(next.Transform().LocalScale().x, 1.0f) << "still growing just after it appeared";
  // The rectangles below are measured on screen, so they are taken only once the button has
  // reached full scale.
  RunFor(PopIn::kSeconds + 0.05);
  EXPECT_EQ(next.Transform().LocalScale().x, 1.0f);
  const auto button = ScreenRectOf(next);
  const auto label = ScreenRectOf(*next.Find("Label"));
  const auto icon = ScreenRectOf(*next.Find("Icon"));
  ASSERT_TRUE(button && label && icon);
  // Label and icon count as one block, from the leftmost edge to the rightmost, and the middle of
  // that block must match the button's. Centring the label alone would push the pair to one side.
  const float left = std::min(label->x, icon->x), right = std::max(label->x + label->w, icon->x + icon->w);
  EXPECT_NEAR((left + right) / 2, button->x + button->w / 2, 3.0f);
  EXPECT_LT(label->x + label->w, icon->x + 1.0f) << "the arrow follows the label";
}

TEST_F(TryAgainCuesTest, TheGuideHidesWhileTheFingerIsDownAndWhileTheHintShows) {
  ASSERT_TRUE(IsActive("Guide001"));
  // Fetched once and kept, and asked for its state in the hierarchy, so it also counts as hidden
  // when a parent is switched off.
  SceneObject& finger = *Object("Guide001").Find("Finger");
  EXPECT_TRUE(finger.ActiveInHierarchy());
  session->Events().InjectPointerDown(Screen({600, 300}));
  Frames(1);
  EXPECT_FALSE(finger.ActiveInHierarchy()) << "hidden in the frame of the press";
  session->Events().InjectPointerMove(Screen({650, 320}));
  Frames(1);
  EXPECT_FALSE(finger.ActiveInHierarchy());
  session->Events().InjectPointerUp(Screen({650, 320}));
  Frames(2);
  EXPECT_TRUE(finger.ActiveInHierarchy()) << "back once the finger is lifted";
  Tap("BtnHint");  // free on level 1: the answer line shows at once
  Frames(1);
  ASSERT_TRUE(IsActive("AnswerLine001"));
  EXPECT_FALSE(finger.ActiveInHierarchy()) << "the hint line is not covered by the guide";
}

TEST_F(TryAgainCuesTest, ConfettiIsDrawnUnderEveryCaption) {
  SceneObject& confetti = Object("Confetti");
  SceneObject* root = confetti.Parent();
  ASSERT_NE(root, nullptr);
  int captions = 0;
  for (const auto& child : root->Children()) {
    // rfind from position 0 matches only at the start of the name, so this keeps children whose
    // names begin with Telop.
    if (child->Name().rfind("Telop", 0) != 0) continue;
    ++captions;
    // Later siblings are drawn over earlier ones, so a higher index puts the caption on top.
    EXPECT_GT(child->SiblingIndex(), confetti.SiblingIndex()) << child->Name();
  }
  // Without this, the loop would pass even if no caption were found.
  EXPECT_GT(captions, 2);
  EXPECT_NE(confetti.Find("CrackerLeft"), nullptr);
  EXPECT_NE(confetti.Find("CrackerRight"), nullptr);
}

}  // namespace
}  // namespace dm::test
