// Eraser stages in the real game scene: rubbing shows the after picture's own pixels along the rub and
// leaves the before picture everywhere else; the rubbed patch fades out once the finger is lifted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/ui/canvas.h"
#include "scenes/game_scene.h"
#include "stage/eraser_reveal.h"
#include "stage/image_set.h"
#include "state/cleared_stage_level.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

constexpr float kRubY = 470;  // picture units: through the middle of the scribble on stage 5

struct Pixels {
  int width = 0, height = 0;
  std::vector<Color> colors;
  Color At(Vector2 screen) const {
    const int x = int(screen.x), y = int(screen.y);
    return colors[std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)];
  }
};

bool Same(const Color& a, const Color& b) {
  const float tolerance = 3.0f / 255.0f;
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

class EraserRevealInGameTest : public GameFixture {
 protected:
  void SetUp() override {
    ClearedStageLevel::SetValue(4);  // level 5, the first eraser stage
    StartAt(kGameSceneName);
    RunFor(0.5);
    ASSERT_TRUE(LineDrawer::Singleton->IsEraserStage());
    // The circling guide would change pixels from frame to frame; it is no part of what is compared.
    if (SceneObject* guide = session->GetEngine().FindObject("Guide005", false)) guide->SetActive(false);
    Frames(1);
  }

  Pixels Snapshot() {
    const Framebuffer& fb = backend.GetFramebuffer();
    Pixels p{fb.Width(), fb.Height(), {}};
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < fb.Width(); ++x) p.colors.push_back(fb.ReadPixel(x, y));
    return p;
  }
  Vector2 Screen(Vector2 picture) const {
    return LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld(picture));
  }
  // Presses and drags along the rub line, one point per frame; the finger stays down.
  void RubAcross(float x0, float x1) {
    session->Events().InjectPointerDown(Screen({x0, kRubY}));
    Frames(1);
    for (float x = x0 + 12; x <= x1; x += 12) {
      session->Events().InjectPointerMove(Screen({x, kRubY}));
      Frames(1);
    }
  }
  // The solved look of the same stage, for reference.
  Pixels AfterPicture() {
    Flow()._targetImageSet->SetImageAfter();
    Frames(1);
    return Snapshot();
  }
};

TEST_F(EraserRevealInGameTest, RubbedBandShowsTheAfterPictureAndTheRestTheBefore) {
  const Pixels before = Snapshot();
  RubAcross(300, 640);
  const Pixels rubbing = Snapshot();
  // The eraser cursor sits at the finger's last point; the comparison keeps clear of it.
  const Vector2 finger = Screen({640, kRubY});
  struct Row {
    float dy;         // picture units from the rub line
    bool revealed;    // the after picture shows there
  };
  const Row rows[] = {{0, true}, {-18, true}, {18, true}, {-110, false}, {110, false}, {-250, false}, {200, false}};
  const Pixels after = AfterPicture();
  int differing = 0;  // revealed points where the two pictures differ, so the check can tell them apart
  for (const Row& row : rows) {
    for (float x = 310; x <= 690; x += 3) {
      const Vector2 at = Screen({x, kRubY + row.dy});
      if (Vector2::Distance(at, finger) < 90 && row.revealed) continue;
      if (row.revealed && x > 620) continue;  // the rub ends at 640
      const Color expected = row.revealed ? after.At(at) : before.At(at);
      if (row.revealed && !Same(before.At(at), after.At(at))) ++differing;
      EXPECT_TRUE(Same(rubbing.At(at), expected))
          << "picture (" << x << ", " << kRubY + row.dy << ") should show the " << (row.revealed ? "after" : "before")
          << " picture";
    }
  }
  EXPECT_GT(differing, 8) << "the rub must cross the scribble for the check to mean anything";
}

TEST_F(EraserRevealInGameTest, TheRubbedPatchFadesOutAfterTheRelease) {
  const Pixels before = Snapshot();
  RubAcross(300, 640);
  session->Events().InjectPointerUp(Screen({640, kRubY}));
  Frames(1);
  // Scribble pixels along the rub: revealed a moment ago, on the way back to the before picture.
  std::vector<Vector2> scribble;
  const Pixels released = Snapshot();
  for (float x = 320; x <= 600; x += 4) {
    const Vector2 at = Screen({x, kRubY});
    if (!Same(before.At(at), released.At(at))) scribble.push_back(at);
  }
  ASSERT_GT(scribble.size(), 8u) << "the patch stays visible in the frame of the release and fades from there";
  // Half-way through the fade (the card wobbles meanwhile, so its pixels are not compared here).
  RunFor(0.12);
  const EraserReveal& reveal = *session->GetEngine().FindObject("EraserMasked")->GetComponent<EraserReveal>();
  EXPECT_GT(reveal.Opacity(), 0.25f);
  EXPECT_LT(reveal.Opacity(), 0.75f);
  EXPECT_FALSE(reveal.Mask().IsEmpty());
  RunFor(0.4);
  EXPECT_TRUE(reveal.Mask().IsEmpty());
  const Pixels later = Snapshot();
  for (const Vector2& at : scribble) EXPECT_TRUE(Same(later.At(at), before.At(at))) << "after the fade the scribble is back";
}

}  // namespace
}  // namespace dm::test

namespace dm::test {
namespace {

TEST_F(EraserRevealInGameTest, APatchStillFadingIsDroppedWhenAnotherStageStarts) {
  RubAcross(300, 640);
  session->Events().InjectPointerUp(Screen({640, kRubY}));
  Frames(1);
  const EraserReveal& reveal = *session->GetEngine().FindObject("EraserMasked")->GetComponent<EraserReveal>();
  ASSERT_FALSE(reveal.Mask().IsEmpty()) << "fading";
  Flow().Init(9);  // the rain cloud, another eraser stage, picked from the stage list
  Frames(1);
  ASSERT_TRUE(LineDrawer::Singleton->IsEraserStage());
  EXPECT_TRUE(reveal.Mask().IsEmpty()) << "the last stage's patch would show the new stage's after picture";
}

}  // namespace
}  // namespace dm::test
