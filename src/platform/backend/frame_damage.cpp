// Row-by-row comparison of a frame with the last one, gathered into a few rectangles.
#include "platform/backend/frame_damage.h"

#include <algorithm>
#include <cstring>

namespace dm {

// Keeps a tightly packed copy of the last frame and returns the areas where the new one differs.
// Without a valid copy, or after a change of size, it copies everything and reports one full
// rectangle; otherwise each changed row is trimmed to its outermost differing pixels, copied, and
// handed to AddChangedRow. Rows come in rising y, so only the newest rectangle can grow. The
// result refers to a member that the next call overwrites.
const std::vector<PixelRect>& FrameDamage::Take(const Framebuffer& frame) {
  _rects.clear();
  const int width = frame.Width();
  const int height = frame.Height();
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(frame.Data());
  const std::size_t stride = std::size_t(frame.Stride()) / sizeof(std::uint32_t);
  if (!_valid || width != _width || height != _height) {
    TakeWhole(pixels, width, height, stride);
    return _rects;
  }
  const std::size_t rowBytes = std::size_t(width) * sizeof(std::uint32_t);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* now = pixels + std::size_t(y) * stride;
    std::uint32_t* last = _last.data() + std::size_t(y) * std::size_t(width);
    // Equal rows must leave here: the two scans below have no bounds check and stop only because
    // some pixel differs.
    if (std::memcmp(now, last, rowBytes) == 0) continue;
    int left = 0;
    while (now[left] == last[left]) ++left;
    int right = width - 1;
    while (now[right] == last[right]) --right;
    std::memcpy(last + left, now + left, std::size_t(right - left + 1) * sizeof(std::uint32_t));
    AddChangedRow(y, left, right);
  }
  return _rects;
}

void FrameDamage::TakeWhole(const std::uint32_t* pixels, int width, int height, std::size_t stridePixels) {
  _width = width;
  _height = height;
  _last.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(_last.data() + std::size_t(y) * std::size_t(width), pixels + std::size_t(y) * stridePixels,
                std::size_t(width) * sizeof(std::uint32_t));
  }
  _valid = true;
  _rects.push_back({0, 0, width, height});
}

void FrameDamage::AddChangedRow(int y, int left, int right) {
  if (!_rects.empty()) {
    PixelRect& band = _rects.back();
    const int bandBottom = band.y + band.height - 1;
    // Near the band below, or no room for another: the band grows over the rows in between.
    if (y - bandBottom <= kMergeRows || _rects.size() == kMaxRects) {
      // Read before band.x moves. Columns 10 to 14 joined with 8 to 12 give x = 8 and width 14 - 8
      // + 1 = 7.
      const int bandRight = band.x + band.width - 1;
      band.x = std::min(band.x, left);
      band.width = std::max(bandRight, right) - band.x + 1;
      band.height = y - band.y + 1;
      return;
    }
  }
  _rects.push_back({left, y, right - left + 1, 1});
}

}  // namespace dm
