// Frames drawn over the cached layer against full redraws of the same scene state, through a
// stage's start, idle frames, a stroke, the success with confetti, Next and the page turn, the
// stage list and a resize.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/backend_event.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_renderer.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

class CachedFrameTest : public GameFixture {
 protected:
  struct Tally {
    int frames = 0;
    int fromLayer = 0;  // frames that drew over a restored layer
    int mismatched = 0;
    std::string first;  // the first phase and frame that differed
    std::map<std::string, int> layerFrames;  // per phase: frames drawn over the layer
  };

  UIRenderer& Renderer() { return *UIRenderer::Current(); }

  // One frame, then the same scene drawn in full; compares the two byte for byte.
  void CheckedFrame(const std::string& phase) {
    session->Frame(1.0f / 60.0f);
    Renderer().DrawFullFrame(reference);
    const Framebuffer& fb = backend.GetFramebuffer();
    ++tally.frames;
    if (Renderer().LastStats().fromLayer > 0) {
      ++tally.fromLayer;
      ++tally.layerFrames[phase];
    }
    const bool same = fb.Width() == reference.Width() && fb.Height() == reference.Height() &&
                      std::memcmp(fb.Data(), reference.Data(), fb.SizeBytes()) == 0;
    if (!same && tally.mismatched++ == 0) tally.first = phase + " frame " + std::to_string(tally.frames);
  }
  void CheckedFrames(const std::string& phase, int n) {
    for (int i = 0; i < n; ++i) CheckedFrame(phase);
  }
  void CheckedStroke(const std::string& phase, const std::vector<Vector2>& points) {
    session->Events().InjectPointerDown(points.front());
    CheckedFrame(phase);
    for (size_t i = 1; i < points.size(); ++i) {
      session->Events().InjectPointerMove(points[i]);
      CheckedFrame(phase);
    }
    session->Events().InjectPointerUp(points.back());
    CheckedFrames(phase, 3);
  }
  void CheckedTap(const std::string& name) {
    PressAndRelease(name);
    CheckedFrame("tap " + name);
  }

  Framebuffer reference{1, 1};
  Tally tally;
};

TEST_F(CachedFrameTest, EveryFrameOfAPlayedStageEqualsAFullRedraw) {
  StartAt("GameScene");
  CheckedFrames("stage start", 40);
  const int idleBefore = tally.fromLayer;
  CheckedFrames("idle", 30);
  EXPECT_GE(tally.fromLayer - idleBefore, 28) << "idle frames should draw over the kept layer";

  // A wrong scribble first (the stroke and the dust on screen), then the answer and its confetti.
  const std::vector<Vector2> answer = session->AnswerStrokeOnScreen();
  ASSERT_FALSE(answer.empty());
  std::vector<Vector2> scribble;
  for (int i = 0; i < 12; ++i) scribble.push_back({100.0f + 20.0f * float(i), 300.0f + 6.0f * float(i % 3)});
  CheckedStroke("scribble", scribble);
  CheckedFrames("after scribble", 40);
  CheckedStroke("answer", answer);
  CheckedFrames("success", 90);
  ASSERT_TRUE(IsActive("BtnNext"));
  CheckedTap("BtnNext");
  CheckedFrames("page turn", 150);
  ASSERT_TRUE(IsActive("BtnStageListOpen"));
  CheckedTap("BtnStageListOpen");
  CheckedFrames("stage list", 40);
  CheckedTap("BtnStageListClose");
  CheckedFrames("list closed", 30);

  backend.Inject(BackendEvent::Resize(720, 1280));
  session->PumpEvents();
  CheckedFrames("resized", 30);
  EXPECT_EQ(reference.Width(), 720);

  EXPECT_EQ(tally.mismatched, 0) << "first difference at " << tally.first;
  // While the pen draws, the stroke is drawn over the kept screen; after a resize the new size is kept.
  EXPECT_GE(tally.layerFrames["scribble"], 8);
  EXPECT_GE(tally.layerFrames["resized"], 25);
  // The turning page steps every other frame; the stage beneath it stays in the layer throughout.
  EXPECT_GE(tally.layerFrames["page turn"], 100) << tally.layerFrames["page turn"];
}

// Each change a widget can make between two frames is drawn, whatever the layer held before.
TEST_F(CachedFrameTest, AWidgetChangedInTheKeptPartRedrawsFromThere) {
  StartAt("GameScene");
  CheckedFrames("settle", 30);
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> change;
  };
  const std::vector<Case> cases = {
      {"card colour", [](SceneObject& o) { o.GetComponent<Image>()->SetColor(Color::FromHex(0xFFE0E0)); }},
      {"card moved", [](SceneObject& o) { o.Transform().SetAnchoredPosition(o.Transform().AnchoredPosition() + Vector2{7, -3}); }},
      {"card hidden", [](SceneObject& o) { o.SetActive(false); }},
      {"card shown", [](SceneObject& o) { o.SetActive(true); }},
      {"card rotated", [](SceneObject& o) { o.Transform().SetLocalRotation(3); }},
  };
  SceneObject* stage = session->GetEngine().FindObject("StageCanvas");
  ASSERT_NE(stage, nullptr);
  SceneObject* card = nullptr;
  for (const auto& child : stage->Children()) {
    if (child->Name() == "Card") card = child.get();
  }
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->GetComponent<Image>(), nullptr);
  for (const Case& c : cases) {
    const Tally before = tally;
    c.change(*card);
    CheckedFrames(c.name, 3);
    EXPECT_EQ(tally.mismatched, before.mismatched) << c.name << ": " << tally.first;
  }
  Renderer().SetClearColor(Color::FromHex(0xE0F0FF));
  CheckedFrames("clear colour", 3);
  EXPECT_EQ(tally.mismatched, 0) << tally.first;
}

}  // namespace
}  // namespace dm::test
