// The loading timetable and the bar's fill.
#include <gtest/gtest.h>

#include "platform/ui/raw_image.h"
#include "shell/animated_progressbar.h"
#include "shell/load_scene_script.h"
#include "support/ui_fixture.h"

namespace dm {
namespace {

class LoadingTest : public test::UiFixture {
 protected:
  AnimatedProgressbar* MakeBar() {
    CreationBatch batch(engine);
    SceneObject* bar = Create("Bar");
    raw = bar->AddComponent<RawImage>();
    raw->uvRect = {0, 0, 4, 1};
    auto* progress = bar->AddComponent<AnimatedProgressbar>();
    progress->m_barUI = raw;
    progress->m_speed = 0.25f;
    return progress;
  }
  RawImage* raw = nullptr;
};

TEST_F(LoadingTest, BarFillsOnItsTimetableAndLoadsTheGameSceneTheFrameAfterFull) {
  int gameSceneLoads = 0;
  engine.RegisterScene("GameScene", [&](Engine&) { ++gameSceneLoads; });
  Ref<AnimatedProgressbar> bar = MakeBar();
  Ref<LoadSceneScript> script;
  {
    CreationBatch batch(engine);
    script = Create("Loader")->AddComponent<LoadSceneScript>();
    script->_progressBar = bar;
  }
  int frame = 0, reachedTenth = 0, reachedThird = 0, full = 0;
  float lastFill = 0;
  while (gameSceneLoads == 0 && frame < 400) {
    Step();
    ++frame;
    // The scene load destroys the loader and clears this reference, so the last pass ends here,
    // before script or bar is read; lastFill keeps the value of the frame before.
    if (!script) break;
    lastFill = bar->FillAmount();
    if (!reachedTenth && script->Amount() >= 0.1f) reachedTenth = frame;
    if (!reachedThird && script->Amount() >= 0.3f) reachedThird = frame;
    if (!full && script->Amount() >= 1.0f) full = frame;
  }
  EXPECT_NEAR(reachedTenth, 60, 2);
  EXPECT_NEAR(reachedThird, 100, 2);
  EXPECT_NEAR(full, 185, 3);
  // The load is requested in the first frame that starts at 1 or more, and happens the next frame.
  EXPECT_EQ(frame, full + 2);
  EXPECT_FLOAT_EQ(lastFill, 1.0f);
  EXPECT_FALSE(script) << "the loading objects go with the scene load";
}

TEST_F(LoadingTest, FillIsClampedAndScalesTheBarAndItsStripesTogether) {
  AnimatedProgressbar* bar = MakeBar();
  bar->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
  bar->SetFillAmount(-0.2f);
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
  bar->SetFillAmount(0.5f);
  EXPECT_FLOAT_EQ(raw->Transform().LocalScale().x, 0.5f);
  EXPECT_FLOAT_EQ(raw->uvRect.w, 2.0f) << "half the initial texture width";
  const float x = raw->uvRect.x;
  StepFrames(2);
  // Two frames at 0.25 each lower x by 0.5, though the fill stands still.
  EXPECT_NEAR(raw->uvRect.x, x - 0.5f, 1e-5) << "stripes scroll by m_speed per frame";
}

}  // namespace
}  // namespace dm
