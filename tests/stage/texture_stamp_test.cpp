// Eraser and painter stamps compared with a literal block-by-block reference, edges included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "stage/texture_stamp.h"

namespace dm {
namespace {

// The stamp rule written out block by block, into a grid of booleans.
std::vector<bool> ReferenceStamp(int w, int h, Vector3 start, Vector3 end, int bw, int bh, bool eraser) {
  std::vector<bool> grid(static_cast<size_t>(w * h), false);
  const Vector3 d = start - end;
  // The whole units of the distance give the number of steps, so a move shorter than 1 paints
  // nothing.
  const int n = static_cast<int>(std::trunc(d.Length()));
  if (n <= 0) return grid;
  const Vector3 u = d.Normalized();
  for (int i = 0; i < n; ++i) {
    // Walks from the end back towards the start and stops short of it: from x = 7 to x = 5, n is 2
    // and the centres are 5 and 6.
    const Vector3 c = end + u * static_cast<float>(i);
    for (int j = 0; j < bh; ++j) {
      // Truncation goes towards zero, so -0.5 becomes row 0 and passes the check below. An origin
      // equal to h passes too.
      const int y = static_cast<int>(std::trunc(c.y - bh * 0.5f + j));
      if (y < 0 || y > h) continue;
      for (int k = 0; k < bw; ++k) {
        const int x = static_cast<int>(std::trunc(c.x - bw * 0.5f + k));
        if (x < 0 || x > w) continue;
        // The eraser's block shrinks to its origin's distance from the nearer edge. With w = 40, x
        // = 37 gives a width of 3 and x = 0 gives 0, which is why column 0 stays empty.
        const int bwid = eraser ? std::min({x, w - x, bw}) : bw;
        const int bhei = eraser ? std::min({y, h - y, bh}) : bh;
        for (int yy = y; yy < y + bhei; ++yy) {
          for (int xx = x; xx < x + bwid; ++xx) {
            // The painter's blocks keep their full size, so the part beyond the texture has to be
            // clipped here.
            if (xx >= 0 && yy >= 0 && xx < w && yy < h) grid[static_cast<size_t>(yy * w + xx)] = true;
          }
        }
      }
    }
  }
  return grid;
}

std::vector<bool> Painted(const Texture& t) {
  std::vector<bool> grid(static_cast<size_t>(t.Width() * t.Height()));
  for (int y = 0; y < t.Height(); ++y) {
    for (int x = 0; x < t.Width(); ++x) grid[static_cast<size_t>(y * t.Width() + x)] = t.GetPixel(x, y).a > 0.5f;
  }
  return grid;
}

TEST(TextureStampTest, EraserAndPainterMatchTheBlockRuleEverywhereIncludingEdges) {
  std::mt19937 rng(7);
  // The range reaches beyond the 40 × 30 texture on both sides, so strokes also start, end or run
  // outside it.
  std::uniform_real_distribution<float> coord(-8.0f, 48.0f);
  const Color black{0, 0, 0, 1};
  for (int trial = 0; trial < 200; ++trial) {
    const bool eraser = trial % 2 == 0;
    const Vector3 a{coord(rng), coord(rng), 0}, b{coord(rng), coord(rng), 0};
    Texture texture(40, 30);
    if (eraser) {
      StampEraserSegment(texture, a, b, black, 10, 10);
    } else {
      StampPainterSegment(texture, a, b, black);
    }
    ASSERT_EQ(Painted(texture), ReferenceStamp(40, 30, a, b, 10, 10, eraser))
        << (eraser ? "eraser " : "painter ") << "from " << ToString(a) << " to " << ToString(b);
  }
}

TEST(TextureStampTest, EraserNeverWritesTheZeroColumnAndShortMovesPaintNothing) {
  Texture texture(20, 20);
  const Color black{0, 0, 0, 1};
  // The centres are 5 and 6, so the leftmost origin is x = 0 with width 0; the next, x = 1, has
  // width 1 and still fills column 1.
  StampEraserSegment(texture, {7, 10, 0}, {5, 10, 0}, black, 10, 10);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(texture.GetPixel(0, y).a, 0.0f) << "row " << y;
  EXPECT_GT(texture.GetPixel(1, 10).a, 0.5f);

  Texture untouched(20, 20);
  // The length is about 0.54, which truncates to no steps.
  StampEraserSegment(untouched, {10.5f, 10, 0}, {10, 10.2f, 0}, black, 10, 10);
  StampPainterSegment(untouched, {10.5f, 10, 0}, {10, 10.2f, 0}, black);
  EXPECT_EQ(Painted(untouched), std::vector<bool>(400, false));
}

}  // namespace
}  // namespace dm
