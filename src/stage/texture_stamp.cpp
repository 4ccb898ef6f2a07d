// Stamp geometry for eraser and painter strokes.
#include "stage/texture_stamp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dm {
namespace {

constexpr int kMaxBlock = 64;

// Marks, for one axis of a stamp centred at c, which coordinates from the first block's start on
// the union of the stamp's blocks covers. `extent` gives each block's length along the axis.
template <class Extent>
int CoverAxis(float c, int block, int limit, Extent extent, std::array<bool, 2 * kMaxBlock>& covered) {
  const int first = static_cast<int>(std::trunc(c - block * 0.5f));
  covered.fill(false);
  for (int k = 0; k < block; ++k) {
    const int pos = static_cast<int>(std::trunc(c - block * 0.5f + k));
    const int len = extent(pos, limit, block);
    for (int i = 0; i < len; ++i) {
      const int at = pos + i - first;
      if (at >= 0 && at < 2 * kMaxBlock) covered[static_cast<size_t>(at)] = true;
    }
  }
  return first;
}

// Writes the product of the covered columns and rows in horizontal runs of one colour.
void FillCovered(Texture& texture, int x0, const std::array<bool, 2 * kMaxBlock>& cols, int y0,
                 const std::array<bool, 2 * kMaxBlock>& rows, const Color& color) {
  static thread_local std::vector<Color> run;
  if (run.size() < 2 * kMaxBlock || run.front().r != color.r || run.front().g != color.g ||
      run.front().b != color.b || run.front().a != color.a) {
    run.assign(2 * kMaxBlock, color);
  }
  for (int j = 0; j < 2 * kMaxBlock; ++j) {
    if (!rows[static_cast<size_t>(j)]) continue;
    int i = 0;
    while (i < 2 * kMaxBlock) {
      if (!cols[static_cast<size_t>(i)]) {
        ++i;
        continue;
      }
      int end = i;
      while (end < 2 * kMaxBlock && cols[static_cast<size_t>(end)]) ++end;
      texture.SetPixels(x0 + i, y0 + j, end - i, 1, run.data());
      i = end;
    }
  }
}

template <class Extent>
void StampSegment(Texture& texture, Vector3 start, Vector3 end, const Color& color, int blockWidth, int blockHeight,
                  Extent extent) {
  blockWidth = std::clamp(blockWidth, 0, kMaxBlock);
  blockHeight = std::clamp(blockHeight, 0, kMaxBlock);
  const Vector3 d = start - end;
  const int steps = static_cast<int>(std::trunc(d.Length()));
  if (steps <= 0 || blockWidth == 0 || blockHeight == 0) return;
  const Vector3 u = d.Normalized();
  const int w = texture.Width(), h = texture.Height();
  std::array<bool, 2 * kMaxBlock> cols{}, rows{};
  for (int i = 0; i < steps; ++i) {
    const Vector3 c = end + u * static_cast<float>(i);
    const int y0 = CoverAxis(c.y, blockHeight, h, extent, rows);
    const int x0 = CoverAxis(c.x, blockWidth, w, extent, cols);
    FillCovered(texture, x0, cols, y0, rows, color);
  }
}

}  // namespace

void StampEraserSegment(Texture& texture, Vector3 start, Vector3 end, const Color& color, int blockWidth,
                        int blockHeight) {
  // A block starting at p, of width min(p, size - p, block); nothing when p < 0 or p > size.
  StampSegment(texture, start, end, color, blockWidth, blockHeight, [](int p, int size, int block) {
    return p < 0 || p > size ? 0 : std::min({p, size - p, block});
  });
}

void StampPainterSegment(Texture& texture, Vector3 start, Vector3 end, const Color& color) {
  StampSegment(texture, start, end, color, 10, 10, [](int p, int size, int block) {
    return p < 0 || p > size ? 0 : block;
  });
}

}  // namespace dm
