// Dry runs: every drawing call's changed pixels lie inside the reach it records, a change to any drawn
// value changes its entry, and calls whose pixels change behind the record say so.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/draw_record.h"
#include "platform/render/framebuffer.h"
#include "platform/render/render_context.h"
#include "platform/render/texture.h"

namespace dm {
namespace {

// Compares real drawing with dry runs, in which a context given a DrawRecord notes its calls and
// leaves the pixels alone. The first test draws a set of calls both ways and requires the recorded
// reach to enclose the pixels that really changed. The second records pairs that differ in one
// value and compares the recorded bytes. The last covers a framebuffer used as a source, whose
// content can change without the record showing it.
constexpr int kSize = 160;

// The function is run twice, once for real and once dry, so it must draw the same thing on each
// run.
struct Call {
  const char* name;
  std::function<void(RenderContext&)> draw;
};

// Pixel (0, 0) comes out white, since 0 + 0 is even; a later test turns it red to get a real
// change of content.
std::shared_ptr<Texture> Checker() {
  auto t = std::make_shared<Texture>(8, 8);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) t->SetPixel(x, y, (x + y) % 2 ? Color::Black() : Color::White());
  }
  t->Apply();
  return t;
}

// Most entries paint in ways a plain rectangle would not predict: wide strokes, rotation, tiling,
// text overflow and outlines. The lambdas copy the shared pointer, so the texture lives as long as
// the calls.
std::vector<Call> Calls(const std::shared_ptr<Texture>& texture) {
  const Matrix2D tilted = Matrix2D::TRS({80, 80}, 25, {1.3f, 0.8f});
  TextStyle big;
  big.size = 40;
  // Without wrapping, size 40 text runs far past its 20 by 10 box, so the reach has to follow the
  // glyphs and not the box.
  big.wrap = false;
  return {
      {"rect", [](RenderContext& rc) { rc.FillRect({20, 30, 50, 40}, Color::Red()); }},
      {"rotated rounded rect", [=](RenderContext& rc) {
         ScopedTransform t(rc, tilted);
         rc.FillRoundedRect({-40, -20, 80, 40}, 12, Color::Blue());
       }},
      {"stroked rect", [](RenderContext& rc) { rc.StrokeRect({30, 30, 60, 60}, 9, Color::Green()); }},
      {"stroked ellipse", [](RenderContext& rc) { rc.StrokeEllipse({40, 50, 70, 30}, 11, Color::Black()); }},
      {"polyline", [](RenderContext& rc) {
         const std::vector<Vector2> points{{20, 20}, {140, 40}, {60, 130}};
         rc.DrawPolyline(points, 14, Color::Red(), Color::Blue(), true);
       }},
      {"texture tiled", [=](RenderContext& rc) {
         rc.DrawTexture(*texture, {10, 100, 90, 30}, Color::White(), {0.3f, 0, 3, 1});
       }},
      {"tinted rotated texture", [=](RenderContext& rc) {
         ScopedTransform t(rc, tilted);
         rc.DrawSprite(Sprite::FromTexture(texture), {-30, -30, 60, 60}, Color{1, 0.5f, 0.5f, 0.7f});
       }},
      {"text bigger than its box", [=](RenderContext& rc) {
         rc.DrawText(big, "Wide words", {60, 70, 20, 10}, TextAnchor::MiddleCenter);
       }},
      {"outlined text", [=](RenderContext& rc) {
         rc.DrawTextWithOutline(big, "Ag", {30, 60, 80, 50}, TextAnchor::LowerLeft, Outline{Color::Black(), {6, -6}});
       }},
      {"gradient", [](RenderContext& rc) {
         const GradientStop stops[] = {{0, Color::Red()}, {1, Color{0, 0, 1, 0.5f}}};
         rc.FillHorizontalGradient({5, 5, 120, 25}, stops);
       }},
  };
}

// Bounding box (device pixels, top row first) of the pixels that differ from the clear colour.
Rect Changed(const Framebuffer& fb) {
  // The bounds start inside out, so the first changed pixel sets all four; if none is found, x1
  // stays -1 and the result is an empty rectangle.
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) {
      if (fb.ReadArgb(x, y) == 0) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  // The maxima are pixel indices and belong to the box, hence the + 1: columns 20 to 69 give a
  // width of 50.
  return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

TEST(DrawRecordTest, EveryCallsPixelsLieInsideTheReachItRecords) {
  const auto texture = Checker();
  for (const Call& call : Calls(texture)) {
    SCOPED_TRACE(call.name);
    Framebuffer fb(kSize, kSize);
    fb.Clear(Color::Clear());
    {
      // The context lives only in this block, so it is finished before the pixels are read.
      RenderContext rc(fb);
      call.draw(rc);
    }
    const Rect changed = Changed(fb);
    // A call that painted nothing would make the containment check below meaningless.
    ASSERT_FALSE(changed.IsEmpty());

    DrawRecord record;
    Framebuffer untouched(kSize, kSize);
    untouched.Clear(Color::Clear());
    {
      RenderContext dry(untouched);
      dry.SetRecord(&record);
      call.draw(dry);
    }
    EXPECT_TRUE(Changed(untouched).IsEmpty()) << "a dry run draws nothing";
    const DrawRecord::Reach reach = record.TakeReach();
    EXPECT_FALSE(reach.changing);
    EXPECT_FALSE(reach.everywhere);
    // The reach may be larger than the change but never smaller. It is in device pixels with the
    // top row first: the plain rectangle spans y 30 to 70 from the bottom of 160, which is rows 90
    // to 129.
    EXPECT_LE(reach.bounds.x, changed.x);
    EXPECT_LE(reach.bounds.y, changed.y);
    EXPECT_GE(reach.bounds.XMax(), changed.XMax());
    EXPECT_GE(reach.bounds.YMax(), changed.YMax());
  }
}

TEST(DrawRecordTest, ADifferentValueInAnyCallGivesADifferentEntry) {
  auto texture = Checker();
  const auto record = [&](const std::function<void(RenderContext&)>& draw) {
    DrawRecord r;
    Framebuffer fb(kSize, kSize);
    RenderContext dry(fb);
    dry.SetRecord(&r);
    draw(dry);
    return r;
  };
  const auto same = [](const DrawRecord& a, const DrawRecord& b) {
    return DrawRecord::SameBytes(a, 0, a.Size(), b, 0, b.Size());
  };
  TextStyle style;
  struct Pair {
    const char* name;
    std::function<void(RenderContext&)> before, after;
  };
  const std::vector<Pair> pairs = {
      {"colour", [](RenderContext& rc) { rc.FillRect({1, 1, 9, 9}, Color::Red()); },
       [](RenderContext& rc) { rc.FillRect({1, 1, 9, 9}, Color::Blue()); }},
      {"transform", [](RenderContext& rc) { rc.FillRect({1, 1, 9, 9}, Color::Red()); },
       [](RenderContext& rc) {
         ScopedTransform t(rc, Matrix2D::Translation(0.25f, 0));
         rc.FillRect({1, 1, 9, 9}, Color::Red());
       }},
      {"clip", [](RenderContext& rc) {
         // The rectangle ends at x = 10, so the 50 wide clip leaves it whole and the 5 wide one
         // cuts it, though the fill call itself is identical.
         ScopedClip c(rc, {0, 0, 50, 50});
         rc.FillRect({1, 1, 9, 9}, Color::Red());
       },
       [](RenderContext& rc) {
         ScopedClip c(rc, {0, 0, 5, 50});
         rc.FillRect({1, 1, 9, 9}, Color::Red());
       }},
      {"text", [=](RenderContext& rc) { rc.DrawText(style, "Day 1", {0, 0, 90, 30}); },
       [=](RenderContext& rc) { rc.DrawText(style, "Day 2", {0, 0, 90, 30}); }},
      {"texture pixels", [=](RenderContext& rc) { rc.DrawTexture(*texture, {0, 0, 8, 8}); },
       [=](RenderContext& rc) {
         // This changes the shared texture for good. The draw call keeps the same arguments, so
         // the entry can differ only through the texture's content.
         texture->SetPixel(0, 0, Color::Red());
         texture->Apply();
         rc.DrawTexture(*texture, {0, 0, 8, 8});
       }},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    const DrawRecord a = record(p.before);
    // Recorded before the second drawing runs, because that one may alter the texture both share.
    const DrawRecord again = record(p.before);
    EXPECT_TRUE(same(a, again)) << "the same drawing records the same";
    EXPECT_FALSE(same(a, record(p.after)));
  }
}

TEST(DrawRecordTest, ARenderTextureChangesBehindTheRecordAndReachesEverywhere) {
  Framebuffer source(16, 16), fb(kSize, kSize);
  DrawRecord r;
  {
    RenderContext dry(fb);
    dry.SetRecord(&r);
    dry.DrawFramebuffer(source, {0, 0, 16, 16});
  }
  const DrawRecord::Reach reach = r.TakeReach();
  EXPECT_TRUE(reach.changing);
  EXPECT_TRUE(reach.everywhere);
  // The source is drawn into x 0 to 16, nowhere near x = 150, so the overlap holds only because
  // the reach counts as everywhere.
  EXPECT_TRUE(reach.Overlaps(DrawRecord::Reach{{150, 150, 2, 2}}));
}

}  // namespace
}  // namespace dm
