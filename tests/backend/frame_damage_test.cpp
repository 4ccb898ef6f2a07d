// The rectangles a window sends to the display: every changed pixel inside them, few of them, none for
// an unchanged frame, and the whole frame whenever the last one cannot be trusted.
#include "platform/backend/frame_damage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace dm {
namespace {

constexpr std::uint32_t kPaper = 0xFFFDEFE6u;
constexpr std::uint32_t kInk = 0xFF202030u;

void Fill(Framebuffer& frame, const PixelRect& r, std::uint32_t argb) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(frame.Data() + std::size_t(y) * std::size_t(frame.Stride()));
    for (int x = r.x; x < r.x + r.width; ++x) row[x] = argb;
  }
  frame.MarkDirty();
}

std::uint32_t At(const Framebuffer& frame, int x, int y) { return frame.ReadArgb(x, y); }

// A copy of the screen that only ever receives the rectangles, the way the window's surface does.
struct Screen {
  int width, height;
  std::vector<std::uint32_t> pixels;
  void Receive(const Framebuffer& frame, const std::vector<PixelRect>& rects) {
    for (const PixelRect& r : rects) {
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
          pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = At(frame, x, y);
    }
  }
  int DifferingFrom(const Framebuffer& frame) const {
    int differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        differing += pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] != At(frame, x, y);
    return differing;
  }
};

TEST(FrameDamageTest, ChangesBetweenTwoFramesGiveTheirRectangles) {
  struct Case {
    const char* name;
    std::vector<PixelRect> painted;  // in ink over the paper frame taken before
    std::vector<PixelRect> expected;
  };
  const Case cases[] = {
      {"nothing drawn", {}, {}},
      {"one pixel", {{17, 30, 1, 1}}, {{17, 30, 1, 1}}},
      {"the first and the last pixel", {{0, 0, 1, 1}, {99, 79, 1, 1}}, {{0, 0, 1, 1}, {99, 79, 1, 1}}},
      {"a block", {{10, 20, 30, 5}}, {{10, 20, 30, 5}}},
      {"two spots in one row span the columns between", {{5, 40, 2, 1}, {90, 40, 3, 1}}, {{5, 40, 88, 1}}},
      {"rows a few apart share a rectangle", {{10, 10, 4, 2}, {30, 19, 4, 1}}, {{10, 10, 24, 10}}},
      {"rows further apart get their own", {{10, 10, 4, 2}, {30, 20, 4, 1}}, {{10, 10, 4, 2}, {30, 20, 4, 1}}},
      {"a full-width band", {{0, 50, 100, 3}}, {{0, 50, 100, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framebuffer frame(100, 80);
    Fill(frame, {0, 0, 100, 80}, kPaper);
    FrameDamage damage;
    damage.Take(frame);
    for (const PixelRect& r : c.painted) Fill(frame, r, kInk);
    EXPECT_EQ(damage.Take(frame), c.expected);
    EXPECT_TRUE(damage.Take(frame).empty()) << "the same frame again differs from itself";
  }
}

TEST(FrameDamageTest, PixelsRedrawnInTheirOwnColourAreNoChange) {
  Framebuffer frame(64, 64);
  Fill(frame, {0, 0, 64, 64}, kPaper);
  Fill(frame, {8, 8, 16, 16}, kInk);
  FrameDamage damage;
  damage.Take(frame);
  Fill(frame, {0, 0, 64, 64}, kPaper);  // a full redraw of the same picture
  Fill(frame, {8, 8, 16, 16}, kInk);
  EXPECT_TRUE(damage.Take(frame).empty());
}

TEST(FrameDamageTest, TheWholeFrameWhenTheLastOneCannotBeTrusted) {
  struct Case {
    const char* name;
    void (*before)(FrameDamage&, Framebuffer&);
    int width, height;
  };
  const Case cases[] = {
      {"nothing taken yet", [](FrameDamage&, Framebuffer&) {}, 90, 160},
      {"invalidated",
       [](FrameDamage& d, Framebuffer& f) {
         d.Take(f);
         d.Invalidate();
       },
       90, 160},
      {"resized",
       [](FrameDamage& d, Framebuffer& f) {
         d.Take(f);
         f.Resize(120, 160);
         Fill(f, {0, 0, 120, 160}, kPaper);
       },
       120, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Framebuffer frame(90, 160);
    Fill(frame, {0, 0, 90, 160}, kPaper);
    FrameDamage damage;
    c.before(damage, frame);
    const std::vector<PixelRect> whole{{0, 0, c.width, c.height}};
    EXPECT_EQ(damage.Take(frame), whole);
    EXPECT_TRUE(damage.Take(frame).empty());
  }
}

// Many frames of scattered changes (dots, strokes, confetti): a screen that receives only the rectangles
// always ends up showing the frame, through no more than kMaxRects rectangles inside the frame.
TEST(FrameDamageTest, AScreenFedOnlyTheRectanglesAlwaysShowsTheFrame) {
  const int width = 72, height = 128;
  Framebuffer frame(width, height);
  Fill(frame, {0, 0, width, height}, kPaper);
  Screen screen{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0)};
  FrameDamage damage;
  screen.Receive(frame, damage.Take(frame));
  std::mt19937 random(7);
  for (int step = 0; step < 200; ++step) {
    SCOPED_TRACE(step);
    const int spots = int(random() % 40);
    for (int i = 0; i < spots; ++i) {
      const int x = int(random() % width), y = int(random() % height);
      const int w = 1 + int(random() % std::uint32_t(width - x)) / 4,
                h = 1 + int(random() % std::uint32_t(height - y)) / 8;
      Fill(frame, {x, y, w, h}, 0xFF000000u | std::uint32_t(random() & 0xFFFFFF));
    }
    const std::vector<PixelRect>& rects = damage.Take(frame);
    ASSERT_LE(rects.size(), FrameDamage::kMaxRects);
    for (const PixelRect& r : rects) {
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= width &&
                  r.y + r.height <= height);
    }
    screen.Receive(frame, rects);
    ASSERT_EQ(screen.DifferingFrom(frame), 0);
  }
}

TEST(FrameDamageTest, ChangesOnManyRowsStayWithinTheMostRectangles) {
  const int step = FrameDamage::kMergeRows + 2;  // rows too far apart to share a rectangle
  const int height = 400;
  Framebuffer frame(40, height);
  Fill(frame, {0, 0, 40, height}, kPaper);
  FrameDamage damage;
  damage.Take(frame);
  for (int y = 0; y < height; y += step) Fill(frame, {y % 40, y, 1, 1}, kInk);
  const std::vector<PixelRect>& rects = damage.Take(frame);
  ASSERT_EQ(rects.size(), FrameDamage::kMaxRects);
  // Each rectangle but the last holds one changed row; the last grows over all the rest.
  for (std::size_t i = 0; i + 1 < rects.size(); ++i) {
    const int y = int(i) * step;
    EXPECT_EQ(rects[i], (PixelRect{y % 40, y, 1, 1}));
  }
  const int lastChanged = (height - 1) / step * step;
  EXPECT_EQ(rects.back().y, int(FrameDamage::kMaxRects - 1) * step);
  EXPECT_EQ(rects.back().y + rects.back().height, lastChanged + 1);
}

}  // namespace
}  // namespace dm
