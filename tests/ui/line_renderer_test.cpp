// The line renderer's kept pixels: a line grown frame by frame looks exactly like the same line
// drawn at once, only the new pieces are drawn, and every other change redraws it from the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/render/framebuffer.h"
#include "platform/render/polyline_layer.h"
#include "platform/render/render_context.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/mask.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_renderer.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

const Color kInk = Color::FromHex(0x2B2B3A);
const Color kPaper = Color::FromHex(0xFFF8EE);

// World points of a camera canvas (1080 × 1920 reference units).
std::vector<Vector3> Straight() {
  std::vector<Vector3> p;
  for (int i = 0; i <= 40; ++i) p.push_back({200.0f + 17.0f * float(i), 600.0f + 9.0f * float(i), 0});
  return p;
}
std::vector<Vector3> Curve() {
  std::vector<Vector3> p;
  for (int i = 0; i <= 90; ++i) {
    const float t = float(i) * 0.06f;
    p.push_back({540.0f + 300.0f * std::cos(t), 1000.0f + 260.0f * std::sin(t) + 8.0f * t * t, 0});
  }
  return p;
}
// A figure of eight: the line crosses itself, and its ends meet earlier pieces.
std::vector<Vector3> SelfCrossing() {
  std::vector<Vector3> p;
  for (int i = 0; i <= 120; ++i) {
    const float t = float(i) / 120.0f * 2.0f * std::numbers::pi_v<float>;
    p.push_back({540.0f + 320.0f * std::sin(t), 960.0f + 300.0f * std::sin(t) * std::cos(t), 0});
  }
  return p;
}
// Sharp joins, a doubled point and a step back onto the line: where butt ends need their discs.
std::vector<Vector3> Zigzag() {
  std::vector<Vector3> p;
  for (int i = 0; i < 16; ++i) p.push_back({150.0f + 50.0f * float(i), (i % 2 ? 1200.0f : 800.0f), 0});
  p.push_back(p.back());
  p.push_back({p.back().x - 120.0f, 1000.0f, 0});
  return p;
}
// A finger's dense sampling: many points a pixel or two apart.
std::vector<Vector3> Dense() {
  std::vector<Vector3> p;
  for (int i = 0; i < 400; ++i) {
    const float t = float(i) * 0.02f;
    p.push_back({300.0f + 1.5f * float(i), 900.0f + 120.0f * std::sin(t * 3.0f), 0});
  }
  return p;
}

struct StrokeCase {
  const char* name;
  std::function<std::vector<Vector3>()> points;
  bool roundCaps;
  float width;
  Color color;
};

struct SizeCase {
  int width, height;
};

class LineRendererTest : public UiFixture {
 public:
  LineRendererTest() {
    canvas = MakeCanvas("Stage", RenderMode::Camera);
    SceneObject* paper = Create("Paper", &canvas->Owner());
    paper->Transform().Stretch();
    paper->AddComponent<Image>()->SetColor(kPaper);
    SceneObject* o = Create("Stroke", &canvas->Owner());
    o->Transform().Stretch();
    line = o->AddComponent<LineRenderer>();
  }
  void Use(const StrokeCase& c) {
    line->roundCaps = c.roundCaps;
    line->width = c.width;
    line->startColor = line->endColor = c.color;
  }
  std::vector<std::uint8_t> Frame() {
    const Framebuffer& fb = ui.Renderer().Target();
    return {fb.Data(), fb.Data() + fb.SizeBytes()};
  }
  // Adds the points one per frame, as a finger does, and returns the last frame.
  std::vector<std::uint8_t> Grow(const std::vector<Vector3>& points, size_t from = 0) {
    for (size_t i = from; i < points.size(); ++i) {
      line->AddPosition(points[i]);
      Step();
    }
    return Frame();
  }
  // The same points handed over at once, so the line is drawn from its first point.
  std::vector<std::uint8_t> DrawnAtOnce(const std::vector<Vector3>& points) {
    const int rebuilds = line->Layer().Rebuilds();
    line->SetPositions(points);
    Step();
    EXPECT_EQ(line->Layer().Rebuilds(), rebuilds + 1) << "the reference frame must be a redraw from the start";
    return Frame();
  }
  static int Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  }
  int InkPixels() {
    const Framebuffer& fb = ui.Renderer().Target();
    int n = 0;
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < fb.Width(); ++x) n += fb.ReadPixel(x, y).Near(kPaper, 0.004f) ? 0 : 1;
    return n;
  }

  Canvas* canvas = nullptr;
  LineRenderer* line = nullptr;
};

const StrokeCase kStrokes[] = {
    {"straight", Straight, true, 18, kInk},
    {"curve", Curve, true, 18, kInk},
    {"self-crossing", SelfCrossing, true, 24, kInk},
    {"zigzag with butt ends", Zigzag, false, 30, kInk},
    {"zigzag with round ends", Zigzag, true, 30, kInk},
    {"dense finger samples", Dense, true, 18, kInk},
    {"translucent self-crossing", SelfCrossing, true, 40, kInk.WithAlpha(0.5f)},
};
const SizeCase kSizes[] = {{540, 960}, {1080, 1920}};

TEST_F(LineRendererTest, GrownFrameByFrameEqualsDrawnAtOnce) {
  for (const SizeCase& size : kSizes) {
    Screen::SetSize(size.width, size.height);
    for (const StrokeCase& c : kStrokes) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
      Use(c);
      line->SetPositions({});
      const std::vector<Vector3> points = c.points();
      const int rebuilds = line->Layer().Rebuilds();
      const std::vector<std::uint8_t> grown = Grow(points);
      EXPECT_LE(line->Layer().Rebuilds(), rebuilds + 1) << "appending must not start the line over";
      EXPECT_GT(InkPixels(), 100) << "the stroke shows";
      EXPECT_EQ(Differences(grown, DrawnAtOnce(points)), 0);
    }
  }
}

TEST_F(LineRendererTest, ANewStrokeAfterAResetLeavesNothingOfTheOldOne) {
  Use(kStrokes[2]);
  Step();
  const std::vector<std::uint8_t> blank = Frame();
  Grow(SelfCrossing());
  line->SetPositions({});  // the drawer clears the line at release
  Step();
  EXPECT_EQ(Differences(Frame(), blank), 0);
  EXPECT_EQ(InkPixels(), 0);

  // The next stroke starts with one point, as the drawer's press does, then grows.
  std::vector<Vector3> next = Curve();
  line->SetPositions({next.front()});
  Step();
  const std::vector<std::uint8_t> grown = Grow(next, 1);
  EXPECT_EQ(Differences(grown, DrawnAtOnce(next)), 0);
}

// Each change that is not an append, made half way through a stroke; the rest is then appended.
struct ChangeCase {
  const char* name;
  std::function<void(LineRendererTest&)> change;
  bool startsOver;
};

TEST_F(LineRendererTest, ChangesOtherThanAppendingRedrawFromTheStart) {
  const ChangeCase cases[] = {
      {"screen size", [](LineRendererTest&) { Screen::SetSize(1080, 1920); }, true},
      {"letterboxed screen", [](LineRendererTest&) { Screen::SetSize(600, 1300); }, true},
      // The points are world positions: moving the line's own object leaves every pixel in place.
      {"line object moved", [](LineRendererTest& t) { t.line->Transform().SetAnchoredPosition({15, -40}); },
       false},
      {"canvas scaled", [](LineRendererTest& t) { t.line->Transform().SetLocalScale({1.25f, 1.25f, 1}); }, true},
      {"width", [](LineRendererTest& t) { t.line->width = 30; }, true},
      {"caps", [](LineRendererTest& t) { t.line->roundCaps = false; }, true},
      {"earlier point edited", [](LineRendererTest& t) { t.line->SetPosition(3, {700, 300, 0}); }, true},
      {"points dropped", [](LineRendererTest& t) { t.line->SetPositionCount(20); }, true},
      {"colour", [](LineRendererTest& t) { t.line->startColor = t.line->endColor = Color::FromHex(0xD04070); },
       false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::SetSize(kWidth, kHeight);
    line->Transform().Stretch();
    line->Transform().SetLocalScale({1, 1, 1});
    Use(kStrokes[1]);
    line->SetPositions({});
    const std::vector<Vector3> points = Curve();
    const std::vector<Vector3> firstHalf(points.begin(), points.begin() + 45);
    Grow(firstHalf);
    const int rebuilds = line->Layer().Rebuilds();
    c.change(*this);
    std::vector<Vector3> all = line->Positions();
    all.insert(all.end(), points.begin() + 45, points.end());
    const std::vector<std::uint8_t> grown = Grow(all, line->Positions().size());
    EXPECT_EQ(line->Layer().Rebuilds(), rebuilds + (c.startsOver ? 1 : 0));
    EXPECT_EQ(Differences(grown, DrawnAtOnce(all)), 0);
  }
}

TEST_F(LineRendererTest, AFrameDrawsOnlyWhatWasAppended) {
  Use(kStrokes[0]);
  std::vector<Vector3> points;
  for (int i = 0; i < 2000; ++i) points.push_back({100.0f + float(i % 880), 400.0f + float(i / 4), 0});
  line->SetPositions(points);
  Step();
  ASSERT_EQ(line->Layer().DrawnCount(), points.size());
  const size_t pieces = line->Layer().PiecesDrawn();
  const int rebuilds = line->Layer().Rebuilds();
  StepFrames(3);  // nothing new
  EXPECT_EQ(line->Layer().PiecesDrawn(), pieces);
  line->AddPosition({500, 1500, 0});
  Step();
  EXPECT_EQ(line->Layer().PiecesDrawn(), pieces + 1);
  line->SetPositionCount(2003);  // grows by copies of the last point: still appends
  Step();
  EXPECT_EQ(line->Layer().PiecesDrawn(), pieces + 3);
  EXPECT_EQ(line->Layer().Rebuilds(), rebuilds);
}

TEST_F(LineRendererTest, TheKeptLineIsClippedByAMaskAndHiddenWithItsObject) {
  SceneObject* window = Create("Window", &canvas->Owner());
  window->Transform().Place({0.5f, 0.5f}, {400, 400}, {0, 0});
  window->AddComponent<Image>()->SetColor(Color::White());
  window->AddComponent<Mask>()->SetShowMaskGraphic(false);
  line->Owner().SetParent(window);
  line->Transform().Stretch();
  Use(kStrokes[0]);
  // Across the whole screen; world (540, 960) is the window's centre.
  line->SetPositions({{0, 960, 0}});
  Grow({{0, 960, 0}, {1080, 960, 0}}, 1);
  const Vector2 inside = canvas->WorldToScreenPoint({540, 960, 0});
  const Vector2 outside = canvas->WorldToScreenPoint({900, 960, 0});
  const Framebuffer& fb = ui.Renderer().Target();
  EXPECT_TRUE(fb.ReadPixelScreen(int(inside.x), int(inside.y)).Near(kInk, 0.02f));
  EXPECT_TRUE(fb.ReadPixelScreen(int(outside.x), int(outside.y)).Near(kPaper, 0.01f));

  line->Owner().SetActive(false);
  Step();
  EXPECT_EQ(InkPixels(), 0);
  EXPECT_EQ(line->Layer().DrawnCount(), 0u) << "a hidden line lets go of its pixels";
  line->Owner().SetActive(true);
  Step();
  EXPECT_TRUE(fb.ReadPixelScreen(int(inside.x), int(inside.y)).Near(kInk, 0.02f));
}

// The kept line against one stroke of the whole path: the same shape and ink, up to the
// anti-aliased rim where pieces meet (there the layer takes the larger coverage, not the union).
TEST(PolylineLayerTest, LooksLikeOneStrokeOfTheWholePath) {
  struct Case {
    const char* name;
    std::vector<Vector2> points;
    bool roundCaps;
  };
  std::vector<Vector2> curve;
  for (int i = 0; i <= 60; ++i) curve.push_back({40.0f + 4.0f * float(i), 100.0f + 60.0f * std::sin(float(i) * 0.1f)});
  const Case cases[] = {
      {"curve", curve, true},
      {"corner with butt ends", {{30, 30}, {200, 40}, {60, 170}}, false},
      {"corner with round ends", {{30, 30}, {200, 40}, {60, 170}}, true},
      {"one point", {{120, 120}}, true},
      // Ink only round the edge: whole tiles inside hold none and are left out of the blend.
      {"square ring", {{20, 20}, {280, 20}, {280, 200}, {20, 200}, {20, 24}}, true},
      {"far corners joined by a diagonal", {{15, 15}, {285, 205}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framebuffer reference(300, 220), kept(300, 220);
    reference.Clear(Color::White());
    kept.Clear(Color::White());
    const Matrix2D view = Matrix2D::TRS({12, -5}, 8, {0.9f, 0.9f});
    {
      RenderContext rc(reference);
      ScopedTransform t(rc, view);
      if (c.points.size() == 1) {
        rc.FillCircle(c.points[0], 7, kInk);
      } else {
        rc.DrawPolyline(c.points, 14, kInk, kInk, c.roundCaps);
      }
    }
    PolylineLayer layer;
    {
      RenderContext rc(kept);
      ScopedTransform t(rc, view);
      rc.DrawPolylineLayer(layer, c.points, 14, kInk, c.roundCaps);
    }
    int inked = 0, rim = 0;
    float worst = 0;
    for (int y = 0; y < 220; ++y) {
      for (int x = 0; x < 300; ++x) {
        const Color a = reference.ReadPixel(x, y), b = kept.ReadPixel(x, y);
        inked += a.r < 0.5f ? 1 : 0;
        const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
        worst = std::max(worst, d);
        rim += d > 2.5f / 255 ? 1 : 0;
      }
    }
    EXPECT_GT(inked, 100);
    EXPECT_LT(worst, 0.35f) << "only partly covered pixels may differ";
    EXPECT_LT(rim, inked / 20 + 4);
  }
}

TEST(PolylineLayerTest, NothingToDrawLeavesTheFrameAlone) {
  Framebuffer fb(64, 64);
  fb.Clear(Color::White());
  PolylineLayer layer;
  RenderContext rc(fb);
  const std::vector<Vector2> points{{10, 10}, {50, 50}};
  rc.DrawPolylineLayer(layer, points, 0, kInk);                           // no width
  rc.DrawPolylineLayer(layer, std::vector<Vector2>{}, 6, kInk);           // no points
  rc.DrawPolylineLayer(layer, points, 6, kInk.WithAlpha(0), true);        // invisible colour
  {
    ScopedTransform collapsed(rc, Matrix2D::Scaling(0, 1));
    rc.DrawPolylineLayer(layer, points, 6, kInk);
  }
  rc.DrawPolylineLayer(layer, std::vector<Vector2>{{NAN, 3}, {4, 5}}, 6, kInk);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_TRUE(fb.ReadPixel(x, y).Near(Color::White(), 0.001f)) << x << ", " << y;
}

}  // namespace
}  // namespace dm::test
