// An eraser stage drawn over the cached layer against full redraws: rubbing, the patch fading after a
// miss, and a thorough rub that solves. The rubbed patch says how far it reaches, so the rest of the
// screen stays in the layer while the player rubs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_renderer.h"
#include "scenes/game_scene.h"
#include "state/cleared_stage_level.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

class EraserCachedFrameTest : public GameFixture {
 protected:
  void SetUp() override {
    ClearedStageLevel::SetValue(4);  // level 5, the scribble
    StartAt(kGameSceneName);
    RunFor(0.5);
    ASSERT_TRUE(LineDrawer::Singleton->IsEraserStage());
  }
  Vector2 Screen(Vector2 picture) const {
    return LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld(picture));
  }
  // One frame, then the same state drawn in full, compared byte for byte.
  void CheckedFrame(const std::string& phase) {
    session->Frame(1.0f / 60.0f);
    UIRenderer& renderer = *UIRenderer::Current();
    const bool overLayer = renderer.LastStats().fromLayer > 0;
    renderer.DrawFullFrame(reference);
    const Framebuffer& fb = backend.GetFramebuffer();
    ++frames;
    layerFrames += overLayer;
    const bool same = fb.SizeBytes() == reference.SizeBytes() && std::memcmp(fb.Data(), reference.Data(), fb.SizeBytes()) == 0;
    if (!same && mismatched++ == 0) first = phase + " frame " + std::to_string(frames);
  }
  // A zigzag over the scribble, `lines` passes, one point a frame.
  void CheckedRub(const std::string& phase, int lines) {
    std::vector<Vector2> points;
    for (int i = 0; i < lines; ++i) {
      const float y = 390 + 180.0f * float(i) / float(std::max(lines - 1, 1));
      for (float t = 0; t <= 1.0f; t += 0.04f) points.push_back(Screen({i % 2 ? 660 - 315 * t : 345 + 315 * t, y}));
    }
    session->Events().InjectPointerDown(points.front());
    CheckedFrame(phase);
    for (std::size_t i = 1; i < points.size(); ++i) {
      session->Events().InjectPointerMove(points[i]);
      CheckedFrame(phase);
    }
    session->Events().InjectPointerUp(points.back());
    for (int i = 0; i < 30; ++i) CheckedFrame(phase + " release");
  }

  Framebuffer reference{1, 1};
  int frames = 0, layerFrames = 0, mismatched = 0;
  std::string first;
};

TEST_F(EraserCachedFrameTest, RubbingFadingAndSolvingMatchFullRedrawsAndRubbingKeepsTheLayer) {
  for (int i = 0; i < 10; ++i) CheckedFrame("idle");
  CheckedRub("lazy rub", 2);  // fails: the patch fades while the card wobbles
  const int before = layerFrames;
  const int rubFrames = frames;
  CheckedRub("thorough rub", 5);
  EXPECT_TRUE(Flow().IsSucceeded());
  for (int i = 0; i < 40; ++i) CheckedFrame("success");
  EXPECT_EQ(mismatched, 0) << "first difference at " << first;
  EXPECT_GT(layerFrames - before, (frames - rubFrames) / 2) << "most frames of the rub draw over the kept layer";
}

}  // namespace
}  // namespace dm::test
