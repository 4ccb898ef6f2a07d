// The gradient band drawn straight into the pixels against Cairo's own gradient fill of the same
// band under the same clips, and the convex clipping it relies on.
#include "platform/render/ramp_fill.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/pixel_format.h"
#include "platform/render/render_context.h"

namespace dm {
namespace {

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area.
// The absolute value drops the sign, so winding doesn't matter. For the 10 by 10 square the terms
// are 0, 100, 100 and 0, giving 200 / 2 = 100. An empty polygon skips the loop and gives 0, which
// the "far away" case relies on.
float Area(const std::vector<Vector2>& p) {
  float sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // The modulo joins the last corner back to the first; without it the closing edge would be
    // missing from the sum.
    const Vector2 a = p[i], b = p[(i + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::fabs(sum) / 2;
}

// Each clip is applied to the same square in both windings, and one clip is itself listed in both,
// so subject and clip can each run either way round.
TEST(ClipConvexPolygonTest, KeepsThePartInsideTheClipWhateverTheWinding) {
  const std::vector<Vector2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Vector2> squareBackwards = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  struct Case {
    const char* name;
    std::vector<Vector2> clip;
    float area;
  };
  const Case cases[] = {
      {"right half", {{5, -5}, {20, -5}, {20, 20}, {5, 20}}, 50},
      {"right half, other winding", {{5, 20}, {20, 20}, {20, -5}, {5, -5}}, 50},
      {"diamond inside the corners", {{5, -5}, {15, 5}, {5, 15}, {-5, 5}}, 100 - 4 * 0},  // touches the corners
      {"triangle over the lower-left half", {{0, 0}, {10, 0}, {0, 10}}, 50},
      {"far away", {{30, 30}, {40, 30}, {40, 40}, {30, 40}}, 0},
      {"the whole square and more", {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Area(ClipConvexPolygon(square, c.clip)), c.area, 1e-3f);
    EXPECT_NEAR(Area(ClipConvexPolygon(squareBackwards, c.clip)), c.area, 1e-3f);
  }
  // A clip of two points encloses no area, so nothing may survive it; the result must be empty,
  // not the unclipped square.
  EXPECT_TRUE(ClipConvexPolygon(square, std::vector<Vector2>{{0, 0}, {1, 1}}).empty());
}

TEST(RampTableTest, InterpolatesBetweenSortedStopsAndPadsBeyondThem) {
  // The stops are listed in descending order on purpose: FromStops has to sort them before it
  // interpolates.
  const GradientStop stops[] = {{0.75f, Color(0, 0, 1, 1)}, {0.25f, Color(1, 0, 0, 1)}};
  const RampTable table = RampTable::FromStops(stops);
  EXPECT_EQ(table.argb[0], 0xFFFF0000u);                       // before the first stop: its colour
  EXPECT_EQ(table.argb[RampTable::kSize - 1], 0xFF0000FFu);    // after the last one: its colour
  // The middle entry lies near offset 0.5, halfway between 0.25 and 0.75, so red and blue each
  // come out near 255 / 2. The tolerance covers rounding and the entry not falling exactly on 0.5.
  const Rgba8 middle = Unpremultiply(table.argb[RampTable::kSize / 2]);
  EXPECT_NEAR(middle.r, 127, 2);
  EXPECT_NEAR(middle.b, 127, 2);
  // Translucent stops are stored premultiplied.
  const GradientStop clearToBlack[] = {{0, Color(0, 0, 0, 0)}, {1, Color(0, 0, 0, 1)}};
  const RampTable fade = RampTable::FromStops(clearToBlack);
  EXPECT_EQ(fade.argb[0], 0u);
  // Alpha is the top byte of the packed pixel, and black adds nothing to the other three, so the
  // shift alone reads the fade: about half of 255 here.
  EXPECT_NEAR(double(fade.argb[RampTable::kSize / 2] >> 24), 128.0, 1.0);
  EXPECT_EQ(RampTable::FromStops({}).argb[10], 0u);
}

// The fold shadow's kind of ramp: clear to half-dark brown with a smooth step.
std::vector<GradientStop> ShadowStops() {
  std::vector<GradientStop> stops;
  for (int i = 0; i < 9; ++i) {
    const float u = float(i) / 8.0f;
    // Alpha is a smooth step scaled by 0.5: 0 at u = 0, 0.25 at u = 0.5 and 0.5 at u = 1.
    stops.push_back({u, Color(0.18f, 0.14f, 0.10f, 0.5f * u * u * (3 - 2 * u))});
  }
  return stops;
}

// Both transforms map straight to screen space; the clip's isn't a parent of the band's. When
// clipped is false, clipTransform and clip are ignored.
struct Scene {
  Matrix2D bandTransform;
  Rect band;
  bool clipped;  // under a rotated clip, as the curled page's shadow is
  Matrix2D clipTransform;
  Rect clip;
};

// Cairo's own linear gradient over the same rectangle and clip: the picture the direct fill must give.
void DrawWithCairo(Framebuffer& fb, const Scene& s, const std::vector<GradientStop>& stops) {
  cairo_t* cr = cairo_create(fb.Surface());
  const auto apply = [&](const Matrix2D& local) {
    // Screen space has y up while Cairo's rows run down, so the flip is applied after the local
    // transform: at height 160, screen y 20 becomes row 140.
    const Matrix2D m = Matrix2D(1, 0, 0, -1, 0, float(fb.Height())) * local;
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
  };
  if (s.clipped) {
    apply(s.clipTransform);
    cairo_rectangle(cr, s.clip.x, s.clip.y, s.clip.w, s.clip.h);
    // Cairo keeps the clip in device space, so replacing the matrix for the band afterwards
    // doesn't move it. The call also clears the path, so the clip rectangle isn't filled later.
    cairo_clip(cr);
  }
  apply(s.bandTransform);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(s.band.x, 0, s.band.XMax(), 0);
  for (const GradientStop& stop : stops) {
    cairo_pattern_add_color_stop_rgba(gradient, stop.offset, stop.color.r, stop.color.g, stop.color.b, stop.color.a);
  }
  cairo_rectangle(cr, s.band.x, s.band.y, s.band.w, s.band.h);
  // Cairo ties a pattern to the matrix in force when it becomes the source, so the band's
  // transform must be set before this line for the gradient to turn with the band.
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  // Pending drawing must reach the pixel memory before the test reads it directly.
  cairo_surface_flush(fb.Surface());
}

void DrawWithRenderContext(Framebuffer& fb, const Scene& s, const std::vector<GradientStop>& stops, float opacity) {
  RenderContext rc(fb);
  rc.PushOpacity(opacity);
  if (s.clipped) {
    rc.PushTransform(s.clipTransform);
    rc.PushClip(s.clip);
    // The clip stays where it was pushed once its transform is gone, so the band's transform
    // starts from screen space, as in DrawWithCairo.
    rc.PopTransform();
  }
  rc.PushTransform(s.bandTransform);
  rc.FillHorizontalGradient(s.band, stops);
  rc.PopTransform();
  if (s.clipped) rc.PopClip();
  rc.PopOpacity();
}

TEST(RampFillTest, ARotatedBandUnderARotatedClipLooksLikeCairosGradient) {
  const std::vector<GradientStop> stops = ShadowStops();
  struct Case {
    const char* name;
    Scene scene;
  };
  const Case cases[] = {
      {"upright, no clip", {Matrix2D::Translation(40, 20), {0, 0, 60, 150}, false, {}, {}}},
      {"rotated, no clip", {Matrix2D::TRS({90, -10}, 23, {1, 1}), {0, 0, 50, 260}, false, {}, {}}},
      {"rotated under a rotated clip", {Matrix2D::TRS({90, -10}, 23, {1, 1}), {0, 0, 50, 260}, true,
                                        Matrix2D::TRS({150, 40}, -35, {1, 1}), {-300, 0, 300, 400}}},
      {"stretched, mirrored, half off screen", {Matrix2D::TRS({170, 60}, 160, {1.7f, -0.8f}), {-20, -30, 60, 200}, true,
                                                Matrix2D::TRS({20, 10}, 10, {1, 1}), {0, 0, 400, 140}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framebuffer expected(200, 160), actual(200, 160);
    expected.Clear(Color::FromHex(0xFBF6EC));
    actual.Clear(Color::FromHex(0xFBF6EC));
    DrawWithCairo(expected, c.scene, stops);
    DrawWithRenderContext(actual, c.scene, stops, 1.0f);
    double inkExpected = 0, inkActual = 0;
    int worstInside = 0, worstEdge = 0;
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 200; ++x) {
        const Rgba8 e = Unpremultiply(expected.ReadArgb(x, y)), a = Unpremultiply(actual.ReadArgb(x, y));
        const int d = std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b)});
        // A pixel whose neighbours all match closely lies inside the band or outside it; the rest
        // are edge pixels, where the two ways of measuring coverage may differ a little.
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            // Clamping makes a pixel on the image border compare with itself where it has no
            // neighbour, so the border alone doesn't count as an edge.
            const int nx = std::clamp(x + dx, 0, 199), ny = std::clamp(y + dy, 0, 159);
            edge = edge || expected.ReadArgb(nx, ny) != expected.ReadArgb(x, y) ||
                   (expected.ReadArgb(x, y) == 0xFFFBF6ECu) != (expected.ReadArgb(nx, ny) == 0xFFFBF6ECu);
          }
        }
        (edge ? worstEdge : worstInside) = std::max(edge ? worstEdge : worstInside, d);
        inkExpected += 255 - e.g;
        inkActual += 255 - a.g;
      }
    }
    EXPECT_GT(inkExpected, 1000.0) << "the band shows";
    EXPECT_LE(worstInside, 3);
    EXPECT_LE(worstEdge, 24);
    EXPECT_NEAR(inkActual, inkExpected, inkExpected * 0.02);
  }
}

// Under a translucent layer the band is drawn into the layer, not past it: the same picture as the
// layer drawn at that opacity through Cairo's path.
TEST(RampFillTest, InsideAnOpacityLayerTheBandIsBlendedAtTheLayersOpacity) {
  const std::vector<GradientStop> stops = ShadowStops();
  const Scene scene{Matrix2D::TRS({90, -10}, 23, {1, 1}), {0, 0, 50, 260}, false, {}, {}};
  Framebuffer full(200, 160), half(200, 160);
  full.Clear(Color::White());
  half.Clear(Color::White());
  DrawWithRenderContext(full, scene, stops, 1.0f);
  DrawWithRenderContext(half, scene, stops, 0.5f);
  // The darkest pixel of the full-strength picture is the probe, since halving shows most clearly
  // there.
  int darkest = 255, dx = 0, dy = 0;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 200; ++x) {
      const int g = Unpremultiply(full.ReadArgb(x, y)).g;
      if (g < darkest) darkest = g, dx = x, dy = y;
    }
  }
  // Without this check a band that drew nothing would pass: both pictures would be white and both
  // differences 0.
  ASSERT_LT(darkest, 180) << "the band shows";
  const Rgba8 h = Unpremultiply(half.ReadArgb(dx, dy));
  // Darkness is measured down from white. If the darkest green is 145, the full band takes away
  // 110, so the half-opaque one must take away about 55. A band blended past the layer would still
  // take away 110.
  EXPECT_NEAR(255 - h.g, (255 - darkest) / 2.0, 3.0);
}

TEST(RampFillTest, NothingOutsideThePixelsOrOutsideTheClipIsTouched) {
  Framebuffer fb(64, 64);
  fb.Clear(Color::White());
  // This polygon spans every row of the image but lies wholly left of column 0, so only its x
  // range keeps it out.
  const std::vector<Vector2> offScreen = {{-50, -50}, {-10, -50}, {-10, 200}, {-50, 200}};
  RampTable black;
  // With every entry opaque black, any pixel written shows up wherever on the ramp it falls.
  black.argb.fill(0xFF000000u);
  const std::vector<Vector2> acrossTheWholeImage = {{-50, -50}, {500, -50}, {500, 500}, {-50, 500}};
  const std::vector<Vector2> notFinite = {{10, 10}, {NAN, 10}, {20, 30}};
  Framebuffer copy(64, 64);
  // A byte copy of the white image lets the three calls that must draw nothing be checked together
  // and exactly.
  std::memcpy(copy.Data(), fb.Data(), fb.SizeBytes());
  FillConvexRamp(fb.Data(), fb.Width(), fb.Height(), fb.Stride(), offScreen, {}, black);
  FillConvexRamp(fb.Data(), fb.Width(), fb.Height(), fb.Stride(), notFinite, {}, black);
  FillConvexRamp(fb.Data(), fb.Width(), fb.Height(), fb.Stride(), acrossTheWholeImage, {{INFINITY, 0}, 0}, black);
  EXPECT_EQ(std::memcmp(copy.Data(), fb.Data(), fb.SizeBytes()), 0);
  // The same polygon with a finite ramp must fill the image, which shows that the infinite value
  // stopped the call before. It reaches far past all four sides, so it must also be cut to the
  // image.
  FillConvexRamp(fb.Data(), fb.Width(), fb.Height(), fb.Stride(), acrossTheWholeImage, {}, black);
  // Steps of 9 and 7 both land on 63, so the first and last row and column are among the samples.
  for (int y = 0; y < 64; y += 9) {
    for (int x = 0; x < 64; x += 7) EXPECT_EQ(fb.ReadArgb(x, y), 0xFF000000u) << x << "," << y;
  }
  {
    RenderContext rc(fb);
    // The fill above left everything black, so the image is made white again before the clip is
    // tested.
    rc.FillRect({0, 0, 64, 64}, Color::White());
    rc.PushClip({0, 0, 32, 64});  // the left half
    const GradientStop stops[] = {{0, Color::Black()}, {1, Color::Black()}};
    rc.FillHorizontalGradient({0, 0, 64, 64}, stops);
    rc.PopClip();
  }
  EXPECT_EQ(fb.ReadArgb(10, 30), 0xFF000000u);
  // Column 40 is inside the 64-wide band but right of the clip's edge at 32, so only the clip can
  // have kept it white.
  EXPECT_EQ(fb.ReadArgb(40, 30), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace dm
