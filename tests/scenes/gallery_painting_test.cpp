// The gallery's painting sheet opens from its button, paints along a drag and runs the flip effect.
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "scenes/gallery_scene.h"
#include "stage/painter.h"
#include "support/game_fixture.h"

namespace dm {
namespace {

// Drives the gallery's painting sheet through one run on the game fixture: open, drag, count
// painted pixels, flip, close. The steps build on each other, since the drag needs the open sheet
// and the count needs the finished drag.
class GalleryPaintingTest : public test::GameFixture {};

TEST_F(GalleryPaintingTest, OpenPaintFlipAndClose) {
  StartAt(kGallerySceneName);
  EXPECT_FALSE(IsActive("PaintingCanvas"));
  Tap("BtnPaint");
  ASSERT_TRUE(IsActive("PaintingCanvas"));
  Frames(1);
  auto* painter = session->GetEngine().FindObject("Painter")->GetComponent<Painter>();
  session->Events().InjectPointerDown({100, 500});
  Frames(1);
  for (float x : {150.f, 200.f, 250.f, 300.f}) {
    session->Events().InjectPointerMove({x, 500});
    Frames(1);
  }
  session->Events().InjectPointerUp({300, 500});
  Frames(1);
  // Sampling every fourth pixel on both axes makes one hit stand for 16 pixels, so more than 50
  // hits mean a mark of roughly 800. Only alpha above one half counts, which leaves out faint
  // edges.
  int painted = 0;
  const auto& texture = *painter->GetTexture();
  for (int x = 0; x < texture.Width(); x += 4) {
    for (int y = 0; y < texture.Height(); y += 4) painted += texture.GetPixel(x, y).a > 0.5f;
  }
  EXPECT_GT(painted, 50);
  Tap("BtnFlip");
  ASSERT_TRUE(IsActive("FlipStar"));
  EXPECT_GT(session->GetEngine().FindObject("FlipStar")->GetComponent<Image>()->GetMaterialFloat("_Flip"), 0.9f);
  RunFor(2.2);
  EXPECT_FALSE(IsActive("FlipStar"));
  Tap("BtnPaintDone");
  EXPECT_FALSE(IsActive("PaintingCanvas"));
}

}  // namespace
}  // namespace dm
