// Pixel checks of the drawing calls: shapes, clips, layers, lines, pictures and masks.
#include "platform/render/render_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "pixel_helpers.h"
#include "platform/log.h"

namespace dm {
namespace {

using test::At;
using test::ColorNear;

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : fb(100, 100) { fb.Clear(Color::White()); }
  Framebuffer fb;
  ImageCache images;
};

TEST_F(RenderTest, ScreenSpaceHasOriginAtLowerLeft) {
  {
    RenderContext rc(fb, images);
    rc.FillRect({0, 0, 10, 10}, Color::Red());
  }
  EXPECT_TRUE(ColorNear(fb.ReadPixel(5, 94), Color::Red()));  // near the bottom row
  EXPECT_TRUE(ColorNear(fb.ReadPixel(5, 5), Color::White()));  // top stays white
  EXPECT_TRUE(ColorNear(At(fb, 5, 5), Color::Red()));
}

TEST_F(RenderTest, FilledRectHasSolidInsideAndAntialiasedEdge) {
  {
    RenderContext rc(fb, images);
    // Left edge on a pixel centre: column 10 is half covered, column 20 (right edge 20.5) too.
    rc.FillRect({10.5f, 10, 10, 20}, Color::Black());
  }
  EXPECT_TRUE(ColorNear(At(fb, 15, 20), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 9, 20), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 21, 20), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 10, 20), Color::Gray(), 3.0f / 255));
  EXPECT_TRUE(ColorNear(At(fb, 20, 20), Color::Gray(), 3.0f / 255));
  // Rows: the rect covers y 10…30 exactly.
  EXPECT_TRUE(ColorNear(At(fb, 15, 10), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 15, 9), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 15, 30), Color::White()));
}

TEST_F(RenderTest, TransformStackComposesAndPops) {
  {
    RenderContext rc(fb, images);
    rc.PushTransform(Matrix2D::Translation(50, 50));
    rc.PushTransform(Matrix2D::Scaling(2, 2));
    rc.FillRect({0, 0, 5, 5}, Color::Blue());  // lands on 50…60
    EXPECT_EQ(rc.TransformDepth(), 2);
    rc.PopTransform();
    rc.FillRect({-10, -10, 5, 5}, Color::Red());  // 40…45
    rc.PopTransform();
    EXPECT_EQ(rc.TransformDepth(), 0);
  }
  EXPECT_TRUE(ColorNear(At(fb, 58, 58), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 61, 58), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 42, 42), Color::Red()));
}

TEST_F(RenderTest, RotatedClipKeepsOneCornerAndCutsTheOther) {
  // A 60×20 clip rotated 45° about its centre (50, 50): its long axis runs from the lower-left
  // to the upper-right of the screen, so those corners of a 40×40 square stay, the others go.
  {
    RenderContext rc(fb, images);
    rc.PushTransform(Matrix2D::Translation(50, 50) * Matrix2D::Rotation(45));
    rc.PushClip({-30, -10, 60, 20});
    rc.PopTransform();
    rc.FillRect({30, 30, 40, 40}, Color::Black());
    rc.PopClip();
  }
  EXPECT_TRUE(ColorNear(At(fb, 33, 33), Color::Black()));  // lower-left corner kept
  EXPECT_TRUE(ColorNear(At(fb, 66, 66), Color::Black()));  // upper-right corner kept
  EXPECT_TRUE(ColorNear(At(fb, 33, 66), Color::White()));  // upper-left corner cut
  EXPECT_TRUE(ColorNear(At(fb, 66, 33), Color::White()));  // lower-right corner cut
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Black()));
  // With the clip popped, drawing reaches everywhere again.
  {
    RenderContext rc(fb, images);
    rc.PushTransform(Matrix2D::Translation(50, 50) * Matrix2D::Rotation(45));
    rc.PushClip({-30, -10, 60, 20});
    rc.PopClip();
    rc.PopTransform();
    rc.FillRect({60, 30, 10, 10}, Color::Blue());
  }
  EXPECT_TRUE(ColorNear(At(fb, 66, 33), Color::Blue()));
}

TEST_F(RenderTest, NestedClipsIntersect) {
  {
    RenderContext rc(fb, images);
    ScopedClip outer(rc, {10, 10, 50, 50});
    {
      ScopedClip inner(rc, {40, 40, 50, 50});
      rc.FillRect({0, 0, 100, 100}, Color::Black());
      EXPECT_FALSE(rc.IsVisible({0, 0, 30, 30}));
      EXPECT_TRUE(rc.IsVisible({0, 0, 45, 45}));
      const Rect bounds = rc.ClipBounds();
      EXPECT_EQ(bounds, (Rect{40, 40, 20, 20}));
    }
    rc.FillRect({0, 0, 100, 100}, Color(1, 0, 0, 1));
  }
  // The black fill only shows in 40…60; the red one (outer clip only) covered 10…60.
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 20, 20), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 70, 70), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 5, 5), Color::White()));

  Framebuffer fb2(100, 100);
  fb2.Clear(Color::White());
  {
    RenderContext rc(fb2, images);
    ScopedClip outer(rc, {10, 10, 50, 50});
    ScopedClip inner(rc, {40, 40, 50, 50});
    rc.FillRect({0, 0, 100, 100}, Color::Black());
  }
  EXPECT_TRUE(ColorNear(At(fb2, 50, 50), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb2, 20, 20), Color::White()));  // outside the inner clip
  EXPECT_TRUE(ColorNear(At(fb2, 70, 70), Color::White()));  // outside the outer clip
}

TEST_F(RenderTest, DisjointClipsCullEverything) {
  RenderContext rc(fb, images);
  rc.PushClip({0, 0, 10, 10});
  rc.PushClip({50, 50, 10, 10});
  EXPECT_FALSE(rc.IsVisible({0, 0, 100, 100}));
  rc.FillRect({0, 0, 100, 100}, Color::Black());
  EXPECT_EQ(rc.GetStats().draws, 0);
  EXPECT_EQ(rc.GetStats().culled, 1);
  rc.PopClip();
  rc.PopClip();
  EXPECT_TRUE(ColorNear(At(fb, 5, 5), Color::White()));
}

TEST_F(RenderTest, OpacityLayerBlendsTheGroupOnce) {
  {
    RenderContext rc(fb, images);
    rc.PushOpacity(0.5f);
    // Two overlapping opaque fills inside one layer: the overlap is not darker.
    rc.FillRect({0, 0, 60, 60}, Color::Black());
    rc.FillRect({40, 40, 60, 60}, Color::Black());
    rc.PopOpacity();
    rc.PushOpacity(0.0f);
    rc.FillRect({0, 0, 100, 100}, Color::Red());
    rc.PopOpacity();
  }
  EXPECT_TRUE(ColorNear(At(fb, 20, 20), Color::Gray(), 3.0f / 255));
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Gray(), 3.0f / 255));
  EXPECT_TRUE(ColorNear(At(fb, 90, 10), Color::White()));
}

TEST_F(RenderTest, MismatchedPopsAreLoggedAndHarmless) {
  ScopedLogCapture log;
  {
    RenderContext rc(fb, images);
    rc.PopTransform();
    rc.PopClip();
    rc.PushClip({0, 0, 10, 10});
    rc.PopOpacity();  // pops the clip, with an error line
    rc.FillRect({0, 0, 100, 100}, Color::Black());
    rc.PushClip({0, 0, 1, 1});  // left open: the destructor closes it
  }
  EXPECT_TRUE(log.Contains("PopTransform without a matching PushTransform"));
  EXPECT_TRUE(log.Contains("PopClip without a matching PushClip"));
  EXPECT_TRUE(log.Contains("popped out of order"));
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Black()));
  EXPECT_FALSE(log.Contains("Render error"));
}

TEST_F(RenderTest, SingularTransformDrawsNothingAndKeepsTheContextWorking) {
  ScopedLogCapture log;
  {
    RenderContext rc(fb, images);
    rc.PushTransform(Matrix2D::Scaling(0, 1));
    rc.FillRect({0, 0, 100, 100}, Color::Black());
    rc.PushClip({0, 0, 100, 100});
    rc.PopClip();
    rc.PopTransform();
    rc.FillRect({0, 0, 10, 10}, Color::Red());
  }
  EXPECT_TRUE(ColorNear(At(fb, 5, 5), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::White()));
  EXPECT_FALSE(log.Contains("Render error"));
}

TEST_F(RenderTest, RoundedRectCornersAreCut) {
  {
    RenderContext rc(fb, images);
    rc.FillRoundedRect({10, 10, 80, 80}, 20, Color::Black());
    rc.StrokeRoundedRect({10, 10, 80, 80}, 20, 2, Color::Red());
  }
  EXPECT_TRUE(ColorNear(At(fb, 11, 11), Color::White()));  // outside the corner arc
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 50, 10), Color::Red(), 0.2f));  // stroke on the bottom edge
  EXPECT_TRUE(ColorNear(At(fb, 10, 50), Color::Red(), 0.2f));
}

TEST_F(RenderTest, EllipseAndCircle) {
  {
    RenderContext rc(fb, images);
    rc.FillEllipse({10, 40, 80, 20}, Color::Blue());
    rc.FillCircle({50, 80}, 8, Color::Red());
  }
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 12, 42), Color::White()));  // bounding-box corner
  EXPECT_TRUE(ColorNear(At(fb, 50, 80), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 50, 90), Color::White()));
}

TEST_F(RenderTest, PolylineGradientRunsFromStartToEndColour) {
  std::vector<Vector2> points = {{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}};
  {
    RenderContext rc(fb, images);
    rc.DrawPolyline(points, 10, Color::Red(), Color::Blue(), false);
  }
  EXPECT_TRUE(ColorNear(At(fb, 10, 50), Color::Red(), 0.03f));
  EXPECT_TRUE(ColorNear(At(fb, 89, 50), Color::Blue(), 0.03f));
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color(0.5f, 0, 0.5f), 0.03f));
  EXPECT_TRUE(ColorNear(At(fb, 50, 56), Color::White()));  // half width is 5
  EXPECT_TRUE(ColorNear(At(fb, 6, 50), Color::White()));   // butt caps end at the points
  EXPECT_TRUE(ColorNear(At(fb, 93, 50), Color::White()));
}

TEST_F(RenderTest, PolylineRoundCapsAndSolidColour) {
  std::vector<Vector2> points = {{20, 20}, {80, 20}, {80, 80}};
  {
    RenderContext rc(fb, images);
    rc.DrawPolyline(points, 10, Color::Black(), Color::Black(), true);
    rc.DrawPolyline(std::vector<Vector2>{{5, 95}}, 10, Color::Red(), Color::Red(), true);  // one point: nothing
  }
  EXPECT_TRUE(ColorNear(At(fb, 16, 20), Color::Black()));  // round cap beyond the first point
  EXPECT_TRUE(ColorNear(At(fb, 80, 50), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 5, 95), Color::White()));
}

TEST_F(RenderTest, TextureUvRectSelectsAndTiles) {
  // Eight texels, red then blue; samples sit between texel centres of one colour so the
  // bilinear filter cannot blur them.
  Texture t(8, 1);
  t.SetPixels(0, 0, 4, 1, std::vector<Color>(4, Color::Red()).data());
  t.SetPixels(4, 0, 4, 1, std::vector<Color>(4, Color::Blue()).data());
  t.Apply();
  const Color R = Color::Red(), B = Color::Blue();
  struct Case {
    const char* name;
    Rect uv;
    Color expected[4];  // at x = 20, 30, 60, 90
  };
  const Case cases[] = {
      {"whole", {0, 0, 1, 1}, {R, R, B, B}},
      {"right half", {0.5f, 0, 0.5f, 1}, {B, B, B, B}},
      {"wraps twice", {0, 0, 2, 1}, {R, B, R, B}},
      {"scrolled by half", {0.5f, 0, 1, 1}, {B, B, R, R}},
  };
  const int xs[4] = {20, 30, 60, 90};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fb.Clear(Color::White());
    {
      RenderContext rc(fb, images);
      rc.DrawTexture(t, {0, 0, 100, 100}, Color::White(), c.uv);
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ColorNear(At(fb, xs[i], 50), c.expected[i], 0.02f)) << "x " << xs[i];
  }
}

TEST_F(RenderTest, TintMultipliesAndAlphaBlends) {
  Texture t(1, 1);
  t.Fill(Color(1, 1, 0.5f, 1));
  t.Apply();
  {
    RenderContext rc(fb, images);
    rc.DrawTexture(t, {0, 0, 50, 100}, Color(0.5f, 1, 1, 1));
    rc.DrawTexture(t, {50, 0, 50, 100}, Color(1, 1, 1, 0.5f));
  }
  EXPECT_TRUE(ColorNear(At(fb, 25, 50), Color(0.5f, 1, 0.5f), 3.0f / 255));
  EXPECT_TRUE(ColorNear(At(fb, 75, 50), Color(1, 1, 0.75f), 3.0f / 255));
}

TEST_F(RenderTest, SpriteOfTexturePartAndEmptySprite) {
  auto t = std::make_shared<Texture>(4, 4);
  t->Fill(Color::Red());
  t->SetPixels(2, 2, 2, 2, std::vector<Color>(4, Color::Blue()).data());
  t->Apply();
  const Sprite part = Sprite::FromTexture(t, Rect{2, 2, 2, 2}, {0.5f, 0.5f});
  EXPECT_EQ(part.PixelSize(), (Vector2{2, 2}));
  {
    RenderContext rc(fb, images);
    rc.DrawSprite(part, {0, 0, 50, 50});
    rc.DrawSprite(Sprite{}, {50, 50, 50, 50}, Color::Green());  // no sprite: a tinted rectangle
  }
  EXPECT_TRUE(ColorNear(At(fb, 20, 20), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 45, 45), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 75, 75), Color::Green()));
  EXPECT_TRUE(ColorNear(At(fb, 75, 25), Color::White()));
}

TEST_F(RenderTest, MaskShowsColourOnlyWherePainted) {
  // The way an eraser stroke shows: paint opaque texels into a transparent texture.
  Texture mask(10, 10);
  mask.Fill(Color::Clear());
  mask.SetPixels(0, 0, 5, 10, std::vector<Color>(50, Color::Black()).data());
  mask.Apply();
  auto paper = std::make_shared<Texture>(1, 1);
  paper->Fill(Color::Green());
  paper->Apply();
  {
    RenderContext rc(fb, images);
    rc.FillRect({0, 0, 100, 100}, Color::Black());
    rc.DrawMasked(mask, {0, 50, 100, 50}, Color::White());
    rc.DrawMasked(mask, Sprite::FromTexture(paper), {0, 0, 100, 50});
  }
  EXPECT_TRUE(ColorNear(At(fb, 20, 75), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 80, 75), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 20, 25), Color::Green()));
  EXPECT_TRUE(ColorNear(At(fb, 80, 25), Color::Black()));
}

TEST_F(RenderTest, SpriteOutlineSurroundsTheSilhouette) {
  auto t = std::make_shared<Texture>(1, 1);
  t->Fill(Color::White());
  t->Apply();
  fb.Clear(Color::Gray());
  {
    RenderContext rc(fb, images);
    rc.DrawSpriteWithOutline(Sprite::FromTexture(t), {40, 40, 20, 20}, Outline{Color::Black(), {3, 3}});
  }
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::White()));
  EXPECT_TRUE(ColorNear(At(fb, 61, 50), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 50, 38), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 65, 50), Color::Gray()));
}

// A horizontal gradient runs across its rectangle in the local frame: left to right when upright,
// bottom to top under a quarter turn, and nothing outside the rectangle.
TEST_F(RenderTest, HorizontalGradientRunsAcrossItsRectangleInTheLocalFrame) {
  const GradientStop stops[] = {{0, Color(0, 0, 0, 0)}, {1, Color(0, 0, 0, 1)}};
  struct Case {
    const char* name;
    Matrix2D transform;
    bool alongY;
  };
  const Case cases[] = {
      {"upright", Matrix2D(), false},
      {"quarter turn", Matrix2D::Translation(100, 0) * Matrix2D::Rotation(90), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fb.Clear(Color::White());
    {
      RenderContext rc(fb, images);
      rc.PushTransform(c.transform);
      rc.FillHorizontalGradient({0, 10, 100, 80}, stops);
      rc.PopTransform();
    }
    // Darkness along the run, sampled in the middle of the band.
    auto darkness = [&](int along) {
      const Color p = c.alongY ? At(fb, 50, along) : At(fb, along, 50);
      return 1.0f - p.r;
    };
    EXPECT_LT(darkness(2), 0.05f);
    EXPECT_GT(darkness(97), 0.95f);
    EXPECT_NEAR(darkness(50), 0.5f, 0.03f);
    for (int i = 5; i < 95; i += 5) EXPECT_LE(darkness(i), darkness(i + 5) + 1e-3f) << i;
    // Across the run, outside the rectangle's 10..90 band, the page stays white.
    const Color outside = c.alongY ? At(fb, 95, 80) : At(fb, 80, 95);
    EXPECT_TRUE(ColorNear(outside, Color::White()));
  }
}

}  // namespace
}  // namespace dm
