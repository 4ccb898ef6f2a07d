// Texture pixel writes, lower-left addressing, the Apply upload and screen capture.
#include "platform/render/texture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <vector>

#include "pixel_helpers.h"
#include "platform/render/framebuffer.h"
#include "platform/render/render_context.h"
#include "platform/log.h"
#include "platform/render/screen_capture.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using test::At;
using test::ColorNear;

TEST(TextureTest, StartsTransparentAndRoundsTo8Bits) {
  Texture t(4, 3);
  EXPECT_EQ(t.Width(), 4);
  EXPECT_EQ(t.Height(), 3);
  EXPECT_EQ(t.GetPixel(3, 2), Color::Clear());
  // Channels are scaled by 255 and rounded with halves going up: 0.5 gives 127.5 and so 128, 0.2
  // gives 51, and 0.7 gives 178.5 and so 179.
  t.SetPixel(1, 2, {0.5f, 0.2f, 1.0f, 0.7f});
  EXPECT_EQ(t.GetPixel(1, 2), Color::FromRgba8(128, 51, 255, 179));
  // Outside reads are transparent and outside writes are ignored.
  t.SetPixel(-1, 0, Color::Red());
  // Valid columns are 0 to 3, so x = 4 is the first one outside.
  t.SetPixel(4, 0, Color::Red());
  EXPECT_EQ(t.GetPixel(-1, 0), Color::Clear());
  EXPECT_EQ(t.GetPixel(0, 3), Color::Clear());
}

// Clipping must drop entries without shifting the rest. With the block at (-1, -1), texel (0, 0)
// has offset (1, 1) and must get entry 1 * 3 + 1 = 4, whose red is 160.
TEST(TextureTest, SetPixelsBlockStartsAtBottomRowAndIsClippedInPlace) {
  struct Case {
    const char* name;
    int x, y;
  };
  // A 3×2 block whose entries are numbered; each texel must get the entry of its own offset.
  const Case cases[] = {{"inside", 1, 1}, {"over right edge", 4, 0}, {"over top edge", 0, 4},
                        {"over left and bottom", -1, -1}};
  std::vector<Color> block;
  // Red steps of 40 make each entry distinct, and full alpha keeps even entry 0, which is black,
  // apart from an untouched transparent texel.
  for (int i = 0; i < 6; ++i) block.push_back(Color::FromRgba8(i * 40, 0, 0, 255));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture t(5, 5);
    t.SetPixels(c.x, c.y, 3, 2, block.data());
    for (int ty = 0; ty < 5; ++ty) {
      for (int tx = 0; tx < 5; ++tx) {
        const int bx = tx - c.x, by = ty - c.y;
        const bool inBlock = bx >= 0 && bx < 3 && by >= 0 && by < 2;
        EXPECT_EQ(t.GetPixel(tx, ty), inBlock ? block[by * 3 + bx] : Color::Clear()) << tx << "," << ty;
      }
    }
  }
}

TEST(TextureTest, DrawsShowOnlyAppliedPixels) {
  auto texture = std::make_shared<Texture>(2, 2);
  texture->Fill(Color::Red());
  texture->Apply();
  Framebuffer fb(20, 20);
  // Each call clears to black first, so the colours seen afterwards come from that draw alone. The
  // context ends when the lambda returns, before any pixel is read.
  const auto draw = [&] {
    fb.Clear(Color::Black());
    RenderContext rc(fb);
    rc.DrawTexture(*texture, {0, 0, 20, 20});
  };
  draw();
  // Each texel covers 10 by 10 screen pixels, so (2, 2) lies well inside texel (0, 0), away from
  // the edges where neighbours could blend.
  EXPECT_TRUE(ColorNear(At(fb, 2, 2), Color::Red()));

  // Written but not applied: the draw still shows the old pixels.
  texture->SetPixel(0, 0, Color::Blue());
  EXPECT_TRUE(texture->HasPendingChanges());
  draw();
  EXPECT_TRUE(ColorNear(At(fb, 2, 2), Color::Red()));

  texture->Apply();
  EXPECT_FALSE(texture->HasPendingChanges());
  draw();
  // Texel (0, 0) is the lower-left quarter of the rectangle; the upper-left stays red.
  EXPECT_TRUE(ColorNear(At(fb, 2, 2), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 2, 17), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 17, 2), Color::Red()));
}

TEST(TextureTest, FillThenWritesUploadBoth) {
  Texture t(8, 8);
  t.Fill(Color::Green());
  // The fill and the single write are both pending when Apply runs, and the later write has to
  // survive on top of the fill.
  t.SetPixel(7, 7, Color::Blue());
  t.Apply();
  Framebuffer fb(8, 8);
  fb.Clear(Color::Clear());
  {
    RenderContext rc(fb);
    rc.DrawTexture(t, {0, 0, 8, 8});
  }
  EXPECT_TRUE(ColorNear(At(fb, 0, 0), Color::Green()));
  EXPECT_TRUE(ColorNear(At(fb, 7, 7), Color::Blue()));
  // A second fill replaces everything, including the earlier single write.
  t.Fill(Color::Clear());
  t.Apply();
  // Black under a fully transparent texture must stay visible; any green or blue left from the
  // first upload would cover it.
  fb.Clear(Color::Black());
  {
    RenderContext rc(fb);
    rc.DrawTexture(t, {0, 0, 8, 8});
  }
  EXPECT_TRUE(ColorNear(At(fb, 7, 7), Color::Black()));
}

TEST(TextureTest, TranslucentPixelsRoundTripThroughTheUpload) {
  Texture t(1, 1);
  t.SetPixel(0, 0, Color(1, 0, 0, 0.5f));
  t.Apply();
  Framebuffer fb(4, 4);
  fb.Clear(Color::Clear());
  {
    RenderContext rc(fb);
    rc.DrawTexture(t, {0, 0, 4, 4});
  }
  // Cairo image surfaces store colour multiplied by alpha in 8 bits, so dividing it out again can
  // be off by a few steps; the tolerance is three.
  EXPECT_TRUE(ColorNear(At(fb, 1, 1), Color(1, 0, 0, 0.5f), 3.0f / 255));
}

TEST(ScreenCaptureTest, CaptureEqualsFramebufferWithLowerLeftOrigin) {
  Framebuffer fb(64, 48);
  fb.Clear(Color::White());
  {
    RenderContext rc(fb);
    // Different marks in opposite corners make a flipped or mirrored capture fail the comparison.
    rc.FillRect({0, 0, 10, 10}, Color::Red());          // lower-left
    rc.FillRect({54, 38, 10, 10}, Color(0, 0, 1, 0.5f));  // upper-right, translucent
    rc.FillCircle({32, 24}, 9.3f, Color::Green());       // anti-aliased edges
  }
  const auto capture = ScreenCapture::Capture(fb);
  ASSERT_EQ(capture->Width(), 64);
  ASSERT_EQ(capture->Height(), 48);
  // The capture arrives already applied, so it can be drawn without a call to Apply.
  EXPECT_FALSE(capture->HasPendingChanges());
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_TRUE(ColorNear(capture->GetPixel(x, y), At(fb, x, y), 1.0f / 255)) << x << "," << y;
    }
  }
  EXPECT_TRUE(ColorNear(capture->GetPixel(0, 0), Color::Red()));

  // Drawn back 1:1 it reproduces the frame exactly.
  Framebuffer copy(64, 48);
  // The captured frame is opaque, because translucent blue over white stays opaque. A full redraw
  // therefore hides this black completely, and a gap would show up as a mismatch.
  copy.Clear(Color::Black());
  {
    RenderContext rc(copy);
    rc.DrawTexture(*capture, {0, 0, 64, 48});
  }
  for (int y = 0; y < 48; ++y) {
    // This compares the raw stored values without any tolerance, unlike the check of the capture
    // above.
    for (int x = 0; x < 64; ++x) ASSERT_EQ(copy.ReadArgb(x, y), fb.ReadArgb(x, y)) << x << "," << y;
  }
}

// A copy of a whole framebuffer, opaque or with translucent and empty pixels, is the texture that
// reading its pixels and applying them gives: the same texels, the same uploaded bytes, one Apply.
TEST(TextureTest, CopyOfAFramebufferEqualsReadingAndApplyingIt) {
  // The clear colour decides the case: over white every pixel ends up opaque, while over a
  // transparent clear the fills keep their partial alpha and the rest stays empty.
  struct Case {
    const char* name;
    Color clear;
  };
  const Case cases[] = {{"opaque screen", Color::White()}, {"translucent and empty pixels", Color::Clear()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framebuffer fb(37, 23);  // odd sizes: rows padded to the stride
    fb.Clear(c.clear);
    {
      RenderContext rc(fb);
      rc.FillRect({0, 0, 9, 9}, Color::Red());
      rc.FillRect({20, 5, 12, 14}, Color(0, 0, 1, 0.4f));
      rc.FillCircle({18, 12}, 6.3f, Color(0.2f, 0.9f, 0.1f, 0.8f));
    }
    const auto copy = Texture::CopyOf(fb);
    Texture expected(fb.Width(), fb.Height());
    // The reference takes the slow path, reading the whole framebuffer to the texture's origin and
    // then applying it once.
    expected.ReadPixels(fb, 0, 0, fb.Width(), fb.Height(), 0, 0);
    expected.Apply();
    ASSERT_EQ(copy->Width(), 37);
    ASSERT_EQ(copy->Height(), 23);
    EXPECT_FALSE(copy->HasPendingChanges());
    // Equal generations mean that callers tracking changes cannot tell the copy from a texture
    // that was read and applied.
    EXPECT_EQ(copy->Generation(), expected.Generation());
    const Texture::Changes changes = copy->ChangesSince(0);
    EXPECT_FALSE(changes.unknown);
    // Asked from generation 0, the copy must report its full area as written, or a user of the
    // report would miss part of it.
    EXPECT_EQ(changes.x1 - changes.x0, 37);
    EXPECT_EQ(changes.y1 - changes.y0, 23);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        ASSERT_EQ(copy->GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
        ASSERT_EQ(copy->AlphaAt(x, y), expected.AlphaAt(x, y)) << x << "," << y;
      }
    }
    const int stride = cairo_image_surface_get_stride(copy->Surface());
    for (int row = 0; row < 23; ++row) {
      // Just the 37 * 4 pixel bytes of each row are compared, so any padding up to the stride is
      // left out. One stride steps through both surfaces, which relies on both having the same row
      // layout.
      EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(copy->Surface()) + row * stride,
                            cairo_image_surface_get_data(expected.Surface()) + row * stride, 37 * 4),
                0)
          << "uploaded row " << row;
    }
  }
}

TEST(TextureTest, ReadPixelsCopiesARegionAndClipsAtBothImages) {
  Framebuffer fb(10, 10);
  fb.Clear(Color::Black());
  {
    RenderContext rc(fb);
    rc.FillRect({2, 3, 1, 1}, Color::Red());
  }
  Texture t(4, 4);
  // Framebuffer pixel (x, y) lands on texel (x - 1, y - 2), so the red pixel at (2, 3) arrives at
  // (1, 1). From (1, 2) the framebuffer has 9 by 8 pixels left, and the texture takes 4 by 4 of
  // them.
  t.ReadPixels(fb, 1, 2, 20, 20, 0, 0);  // far larger than both
  EXPECT_TRUE(ColorNear(t.GetPixel(1, 1), Color::Red()));
  EXPECT_TRUE(ColorNear(t.GetPixel(0, 0), Color::Black()));
  EXPECT_TRUE(ColorNear(t.GetPixel(3, 3), Color::Black()));
  Texture untouched(4, 4);
  untouched.ReadPixels(fb, 0, 0, 4, 4, 10, 10);  // lands outside
  // A copy clipped away entirely must not mark the texture as changed.
  EXPECT_FALSE(untouched.HasPendingChanges());
}

TEST(TextureTest, LoadPngKeepsOrientationAndReportsFailures) {
  test::TempDir dir;
  Framebuffer fb(6, 4);
  fb.Clear(Color::Clear());
  {
    RenderContext rc(fb);
    // The two corner marks differ, so a vertical flip on saving or loading would move red from (0,
    // 0) to (0, 3) and fail.
    rc.FillRect({0, 0, 1, 1}, Color::Red());              // lower-left pixel
    rc.FillRect({5, 3, 1, 1}, Color(0, 0, 1, 0.5f));       // upper-right, translucent
  }
  const std::string path = (dir / "t.png").string();
  ASSERT_TRUE(fb.SavePng(path));
  const auto t = Texture::LoadPng(path);
  ASSERT_EQ(t->Width(), 6);
  ASSERT_EQ(t->Height(), 4);
  EXPECT_TRUE(ColorNear(t->GetPixel(0, 0), Color::Red()));
  EXPECT_TRUE(ColorNear(t->GetPixel(5, 3), Color(0, 0, 1, 0.5f), 3.0f / 255));
  EXPECT_EQ(t->GetPixel(3, 2), Color::Clear());

  // The capture has to exist before the failing load, or the message would be logged before
  // anything counts it.
  ScopedLogCapture log;
  const auto missing = Texture::LoadPng((dir / "none.png").string());
  // A failed load still returns a texture that can be used: a magenta one, 8 pixels wide, with one
  // log message.
  EXPECT_EQ(missing->Width(), 8);
  EXPECT_TRUE(ColorNear(missing->GetPixel(0, 0), Color::Magenta()));
  EXPECT_EQ(log.Count("Could not load image"), 1);
}

TEST(TextureTest, FramebufferServesAsRenderTexture) {
  Framebuffer offscreen(10, 10);
  offscreen.Clear(Color::Blue());
  {
    RenderContext rc(offscreen);
    rc.FillRect({0, 5, 10, 5}, Color::Green());  // top half
  }
  Framebuffer fb(40, 40);
  fb.Clear(Color::White());
  {
    RenderContext rc(fb);
    rc.DrawFramebuffer(offscreen, {0, 0, 40, 40});
    rc.DrawFramebuffer(fb, {0, 0, 40, 40});  // itself: ignored
  }
  // Scaled by four, the colour boundary at y = 5 moves to y = 20. Both samples lie 15 pixels from
  // it, clear of any blending.
  EXPECT_TRUE(ColorNear(At(fb, 20, 5), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 20, 35), Color::Green()));
}

TEST(TextureTest, ZeroSizeTextureIsHarmless) {
  Texture t(0, 0);
  t.Fill(Color::Red());
  t.SetPixel(0, 0, Color::Red());
  t.Apply();
  Framebuffer fb(4, 4);
  fb.Clear(Color::Black());
  {
    RenderContext rc(fb);
    rc.DrawTexture(t, {0, 0, 4, 4});
    // A plain and a masked draw both run on the empty texture; the pixel must stay black, so
    // neither may paint the rectangle.
    rc.DrawMasked(t, {0, 0, 4, 4}, Color::Red());
  }
  EXPECT_TRUE(ColorNear(At(fb, 1, 1), Color::Black()));
}

}  // namespace
}  // namespace dm
