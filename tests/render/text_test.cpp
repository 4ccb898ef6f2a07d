// Text drawing through Pango: placement inside the rectangle, wrapping, fallback font, caching.
#include <gtest/gtest.h>

#include <string>

#include "pixel_helpers.h"
#include "platform/render/render_context.h"

namespace dm {
namespace {

// Draws text into a small framebuffer and checks where the dark pixels land, how often layouts are
// built and how a font size is fitted to a box. Placement tests clear the image to white, draw
// once and scan the result into this bounding box, while cache tests ask the shared layout cache
// for its counters. The box starts inverted, so the first dark pixel found sets all four edges,
// and those edges are inclusive. Without ink the edges keep their starting values and mean nothing
// until Empty has been asked.
struct InkBox {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int count = 0;
  bool Empty() const { return count == 0; }
};

// Pixels noticeably darker than the white background, in screen coordinates (y up).
InkBox Ink(const Framebuffer& fb) {
  InkBox box;
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) {
      // Only the red channel is compared, which is enough for dark text on white; lightly blended
      // edge pixels at 0.75 or above do not count as ink.
      if (fb.ReadPixelScreen(x, y).r < 0.75f) {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
        ++box.count;
      }
    }
  }
  return box;
}

class TextTest : public ::testing::Test {
 protected:
  TextTest() : fb(300, 200) { fb.Clear(Color::White()); }
  InkBox DrawAndMeasure(const TextStyle& style, const std::string& text, const Rect& rect, TextAnchor anchor) {
    fb.Clear(Color::White());
    {
      // The context lives only in this inner block, so it is destroyed before Ink reads the
      // pixels.
      RenderContext rc(fb, images, texts);
      rc.DrawText(style, text, rect, anchor);
    }
    return Ink(fb);
  }
  // The framebuffer and both caches outlive each context made in a test, and googletest builds a
  // new fixture per test, so layout counts start afresh.
  Framebuffer fb;
  ImageCache images;
  TextLayoutCache texts;
};

TEST_F(TextTest, InkStaysInsideTheRectangleForEveryAnchor) {
  const Rect rect{50, 50, 200, 100};
  TextStyle style;
  style.size = 24;
  const TextAnchor anchors[] = {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight,
                                TextAnchor::MiddleLeft, TextAnchor::UpperRight, TextAnchor::LowerCenter};
  for (TextAnchor anchor : anchors) {
    SCOPED_TRACE(int(anchor));
    const InkBox ink = DrawAndMeasure(style, "Day 12", rect, anchor);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.minX, 50);
    // The rectangle covers x 50 to 249 and maxX is the last inked column, hence a strict
    // comparison with 50 + 200.
    EXPECT_LT(ink.maxX, 250);
    EXPECT_GE(ink.minY, 50);
    EXPECT_LT(ink.maxY, 150);
  }
}

TEST_F(TextTest, AnchorsPlaceTheBlock) {
  const Rect rect{0, 0, 300, 200};
  TextStyle style;
  style.size = 30;
  const InkBox left = DrawAndMeasure(style, "Next", rect, TextAnchor::UpperLeft);
  const InkBox center = DrawAndMeasure(style, "Next", rect, TextAnchor::MiddleCenter);
  const InkBox right = DrawAndMeasure(style, "Next", rect, TextAnchor::LowerRight);
  EXPECT_LT(left.minX, 10);
  EXPECT_GT(left.maxY, 170);  // upper = near the top (y up)
  EXPECT_NEAR((center.minX + center.maxX) / 2.0, 150, 4);
  // The vertical tolerance is wider because "Next" has no descender, so its ink does not sit in
  // the middle of its line.
  EXPECT_NEAR((center.minY + center.maxY) / 2.0, 100, 8);
  EXPECT_GT(right.maxX, 290);
  EXPECT_LT(right.minY, 30);
}

TEST_F(TextTest, LongTextWrapsWithinTheWidth) {
  TextStyle style;
  style.size = 20;
  const std::string text = "Draw one line to finish the picture and find what is missing";
  const InkBox wrapped = DrawAndMeasure(style, text, {20, 0, 150, 200}, TextAnchor::UpperLeft);
  EXPECT_GE(wrapped.minX, 20);
  EXPECT_LT(wrapped.maxX, 170);
  EXPECT_GT(wrapped.maxY - wrapped.minY, 60);  // several lines
  style.wrap = false;
  const InkBox single = DrawAndMeasure(style, text, {20, 0, 150, 200}, TextAnchor::UpperLeft);
  EXPECT_LT(single.maxY - single.minY, 30);     // one line, running past the rect
  // The rectangle ends at x = 170, so ink beyond 250 shows that the unwrapped line is not clipped
  // to it; the framebuffer itself ends at 299.
  EXPECT_GT(single.maxX, 250);
}

TEST_F(TextTest, JapaneseTextUsesTheFallbackFont) {
  TextStyle style;
  style.size = 28;
  const InkBox ink = DrawAndMeasure(style, "日本語のテキスト", {0, 0, 300, 200}, TextAnchor::MiddleCenter);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.maxX - ink.minX, 150);  // eight full-width glyphs, not missing-glyph boxes only
  const Vector2 size = texts.Measure(style, "日本語のテキスト");
  // Eight characters, each about as wide as the 28 px font size, give 224 px, with 12 px of
  // tolerance.
  EXPECT_NEAR(size.x, 8 * 28, 12);
}

TEST_F(TextTest, InvalidUtf8IsDrawnWithoutCrashing) {
  TextStyle style;
  // The bytes 0xff and 0xfe never occur in valid UTF-8; the test asks only that something is still
  // drawn.
  const InkBox ink = DrawAndMeasure(style, std::string("ok\xff\xfe"), {0, 0, 300, 200}, TextAnchor::MiddleCenter);
  EXPECT_FALSE(ink.Empty());
}

TEST_F(TextTest, LayoutsAreMadeOncePerTextAndStyle) {
  TextStyle style;
  style.size = 24;
  // Every frame makes a new context but passes the same cache, so twenty draws must add up to one
  // layout.
  for (int frame = 0; frame < 10; ++frame) {
    RenderContext rc(fb, images, texts);
    rc.DrawText(style, "Coins 120", {0, 0, 200, 50});
    rc.DrawText(style, "Coins 120", {0, 100, 200, 50});  // same width: shared
  }
  EXPECT_EQ(texts.LayoutsCreated(), 1);
  style.color = Color::Red();  // colour is not part of the layout
  {
    RenderContext rc(fb, images, texts);
    rc.DrawText(style, "Coins 120", {0, 0, 200, 50});
  }
  EXPECT_EQ(texts.LayoutsCreated(), 1);
  style.bold = true;
  {
    RenderContext rc(fb, images, texts);
    rc.DrawText(style, "Coins 120", {0, 0, 200, 50});
    rc.DrawText(style, "Coins 121", {0, 0, 200, 50});
  }
  // Bold needs a second layout for "Coins 120" and the changed text a third, on top of the first
  // regular one.
  EXPECT_EQ(texts.LayoutsCreated(), 3);
}

TEST_F(TextTest, CacheCapacityDropsOldLayouts) {
  texts.SetCapacity(8);
  TextStyle style;
  for (int i = 0; i < 50; ++i) texts.Get(style, "label " + std::to_string(i), 0, HorizontalAlign::Left);
  EXPECT_LE(texts.Count(), 8u);
  // LayoutsCreated is a running total that dropping entries does not lower, so 50 distinct labels
  // count 50 although at most 8 remain.
  EXPECT_EQ(texts.LayoutsCreated(), 50);
}

TEST_F(TextTest, MinSizeShrinksTextToFit) {
  TextStyle style;
  style.size = 60;
  style.minSize = 10;
  const float fitted = texts.FittedSize(style, "Collection", 120, 40, HorizontalAlign::Center);
  EXPECT_LT(fitted, 60);
  EXPECT_GE(fitted, 10);
  // This style takes over just the family and the fitted size, so the measurement checks that size
  // itself; half a pixel is allowed for rounding.
  const Vector2 size = texts.Measure(TextStyle{style.family, fitted}, "Collection", 120);
  EXPECT_LE(size.x, 120.5f);
  EXPECT_LE(size.y, 40.5f);
  // The draw gets the original style with size 60 and minSize 10, so drawing has to do the
  // shrinking on its own.
  const InkBox ink = DrawAndMeasure(style, "Collection", {90, 80, 120, 40}, TextAnchor::MiddleCenter);
  EXPECT_GE(ink.minX, 90);
  EXPECT_LT(ink.maxX, 210);
  // Already fitting text keeps its size.
  EXPECT_EQ(texts.FittedSize(style, "Hi", 300, 200, HorizontalAlign::Center), 60);
}

TEST_F(TextTest, OutlineDrawsAroundTheGlyphs) {
  fb.Clear(Color::Gray());
  TextStyle style;
  style.size = 40;
  style.color = Color::White();
  {
    RenderContext rc(fb, images, texts);
    rc.DrawTextWithOutline(style, "I", {0, 0, 300, 200}, TextAnchor::MiddleCenter, Outline{Color::Black(), {3, 3}});
  }
  int white = 0, black = 0;
  for (int x = 0; x < 300; ++x) {
    // Row 100 crosses the middle of the 200 px high image and so the stem of the "I"; blended
    // tones between the two thresholds count as neither colour.
    const Color c = fb.ReadPixelScreen(x, 100);
    if (c.r > 0.9f) ++white;
    if (c.r < 0.1f) ++black;
  }
  EXPECT_GT(white, 0);
  // Two sides of 3 px would give 6 black pixels; asking for 4 leaves room for blended edges.
  EXPECT_GE(black, 4);  // at least 3 px on each side of the stem
}

}  // namespace
}  // namespace dm
