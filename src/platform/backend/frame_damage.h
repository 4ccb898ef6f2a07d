// What changed on screen since the last present: the rows and columns of a frame that differ from the
// frame shown before, so that a window sends only those to the display and nothing for an unchanged frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/framebuffer.h"

namespace dm {

// A rectangle of whole pixels, (x, y) its top-left corner, rows counted from the top like the
// framebuffer's memory.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// Keeps a copy of the last frame taken. The rectangles it hands back cover every pixel that differs,
// and are few: changed rows at most kMergeRows apart share one rectangle, and there are never more
// than kMaxRects. The comparison costs one pass over the frame whatever is on it.
class FrameDamage {
 public:
  static constexpr int kMergeRows = 8;
  static constexpr std::size_t kMaxRects = 16;

  // Compares `frame` with the last frame taken and takes it as the new last frame. The whole frame is
  // one rectangle the first time, after a size change and after Invalidate(); none when nothing changed.
  const std::vector<PixelRect>& Take(const Framebuffer& frame);
  // The next Take reports the whole frame (the screen lost what it showed, or shows something else).
  void Invalidate() { _valid = false; }

 private:
  void TakeWhole(const std::uint32_t* pixels, int width, int height, std::size_t stridePixels);
  void AddChangedRow(int y, int left, int right);

  std::vector<std::uint32_t> _last;  // width * height words, no padding
  int _width = 0;
  int _height = 0;
  bool _valid = false;
  std::vector<PixelRect> _rects;
};

}  // namespace dm
