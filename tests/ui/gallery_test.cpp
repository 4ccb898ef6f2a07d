// The widget gallery scene loads, shows every widget, and its button answers a real tap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/anim/particle_system.h"
#include "platform/anim/video_player.h"
#include "scenes/gallery_scene.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Loads the gallery scene, runs 30 frames, and then examines it from outside through render
// statistics, objects looked up by name and messages in the log. Taps and drags go through the
// event system at screen points, so a button's reaction is measured by the line its click adds to
// the log.
class GalleryTest : public UiFixture {
 protected:
  void SetUp() override {
    RegisterGalleryScene(engine);
    engine.LoadScene(kGallerySceneName);
    // Half a second at 60 frames per second, so the particle and video checks look at a scene that
    // has been running.
    StepFrames(30);
    // DM_GALLERY_PNG=path keeps a picture of the gallery for a look by eye.
    if (const char* path = std::getenv("DM_GALLERY_PNG")) ui.Renderer().Target().SavePng(path);
  }
};

TEST_F(GalleryTest, ShowsEveryKindOfWidgetWithoutErrors) {
  EXPECT_EQ(engine.ActiveSceneName(), "gallery");
  EXPECT_FALSE(log.Contains("error")) ;
  EXPECT_FALSE(log.Contains("exception"));
  EXPECT_GE(ui.Renderer().LastStats().graphics, 60);
  EXPECT_EQ(ui.Renderer().LastStats().canvases, 2);
  ASSERT_NE(engine.FindObject("ScrollView"), nullptr);
  EXPECT_EQ(engine.FindObject("Content")->ChildCount(), 30);
  ParticleSystem* confetti = engine.FindObject("Confetti")->GetComponent<ParticleSystem>();
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_GT(confetti->ParticleCount(), 0);
  EXPECT_GE(engine.FindObject("Video")->GetComponent<VideoPlayer>()->Frame(), 0);
}

TEST_F(GalleryTest, TappingTheGalleryButtonLogsTheClick) {
  SceneObject* button = engine.FindObject("GalleryButton");
  ASSERT_NE(button, nullptr);
  Tap(ScreenCenterOf(button));
  EXPECT_EQ(log.Count("Gallery button clicked"), 1);
  // The disabled button takes no click.
  SceneObject* locked = engine.FindObject("BtnGalleryLocked");
  Tap(ScreenCenterOf(locked));
  // The count covers the whole log, so a total still at 1 means the second tap added nothing.
  EXPECT_EQ(log.Count("Gallery button clicked"), 1);
}

TEST_F(GalleryTest, TheScrollViewScrollsItsGrid) {
  SceneObject* content = engine.FindObject("Content");
  const Vector2 center = ScreenCenterOf(engine.FindObject("ScrollView"));
  const float before = content->Transform().AnchoredPosition().y;
  // Six upward moves of 10 pixels; the first already exceeds the 2.5-pixel drag threshold.
  Drag(center, center + Vector2{0, 60}, 6);
  EXPECT_GT(content->Transform().AnchoredPosition().y, before + 50);
  // The scene is loaded anew for this test, so a count of 0 shows that the drag was not taken for
  // a click on the button.
  EXPECT_EQ(log.Count("Gallery button clicked"), 0);
}

}  // namespace
}  // namespace dm::test
