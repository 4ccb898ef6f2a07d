// Pictures drawn at their own pixel size land pixel for pixel on the nearest whole-pixel position.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/framebuffer.h"
#include "platform/render/render_context.h"
#include "platform/render/texture.h"

namespace dm {
namespace {

TEST(AlignedBlitTest, UnscaledSpriteKeepsEveryTexelAtTheRoundedPositionWhileScaledOnesResample) {
  auto texture = std::make_shared<Texture>(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, (x + y) % 2 ? Color::Red() : Color::Blue());
  }
  texture->Apply();
  const Sprite sprite = Sprite::FromTexture(texture);

  Framebuffer fb(64, 64);
  fb.Clear(Color::White());
  {
    RenderContext rc(fb);
    rc.DrawSprite(sprite, {10.3f, 20.2f, 4, 4}, Color::White());  // top edge at y = 64 - 24.2 -> row 40
  }
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Framebuffer rows count from the top; texture rows from the bottom.
      EXPECT_EQ(fb.ReadPixel(10 + x, 40 + (3 - y)), texture->GetPixel(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(fb.ReadPixel(9, 41), Color::White());
  EXPECT_EQ(fb.ReadPixel(14, 41), Color::White());

  // Twice the size: resampled, so the checker is no longer two pure colours everywhere.
  Framebuffer scaled(64, 64);
  scaled.Clear(Color::White());
  {
    RenderContext rc(scaled);
    rc.DrawSprite(sprite, {10.5f, 20.5f, 8, 8}, Color::White());
  }
  int blended = 0;
  for (int y = 35; y < 44; ++y) {
    for (int x = 10; x < 19; ++x) {
      const Color c = scaled.ReadPixel(x, y);
      if (c != Color::Red() && c != Color::Blue() && c != Color::White()) ++blended;
    }
  }
  EXPECT_GT(blended, 0);
}

}  // namespace
}  // namespace dm
