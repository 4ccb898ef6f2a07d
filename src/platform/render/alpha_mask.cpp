// Coverage bytes kept in a Cairo A8 surface, so a draw can use them as its mask without a copy.
#include "platform/render/alpha_mask.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace dm {

// Holds one coverage byte per pixel in a Cairo surface that Resize allocates and the other methods
// address directly by its stride. Writers flush before touching the bytes and mark them dirty
// afterwards, so that Cairo sees the change. Before the first Resize there is no surface: writes
// do nothing and reads give 0.
void AlphaMask::Resize(int width, int height) {
  width = std::clamp(width, 0, 8192);
  height = std::clamp(height, 0, 8192);
  if (_surface && width == _width && height == _height) return;
  _width = width;
  _height = height;
  _surface = SurfaceRef::Adopt(cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(width, 1), std::max(height, 1)));
  _stride = cairo_image_surface_get_stride(_surface.Get());
  Clear();
}

void AlphaMask::Fill(std::uint8_t value) {
  if (!_surface) return;
  cairo_surface_flush(_surface.Get());
  // Covers row padding too; the minimum of 1 matches the height Resize allocates for an empty
  // mask.
  std::memset(cairo_image_surface_get_data(_surface.Get()), value, std::size_t(_stride) * std::size_t(std::max(_height, 1)));
  cairo_surface_mark_dirty(_surface.Get());
}

void AlphaMask::StampMax(std::span<const std::uint8_t> brush, int size, int x, int y) {
  if (!_surface || size <= 0 || brush.size() < std::size_t(size) * std::size_t(size)) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + size, _width), y1 = std::min(y + size, _height);
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_flush(_surface.Get());
  std::uint8_t* data = cairo_image_surface_get_data(_surface.Get());
  for (int row = y0; row < y1; ++row) {
    // Skips the clipped part of the brush: size 8 at x = -3 starts from brush column 3 and covers
    // mask columns 0 to 4.
    const std::uint8_t* src = brush.data() + std::size_t(row - y) * std::size_t(size) + std::size_t(x0 - x);
    std::uint8_t* dst = data + std::size_t(row) * std::size_t(_stride) + std::size_t(x0);
    for (int i = 0; i < x1 - x0; ++i) dst[i] = std::max(dst[i], src[i]);
  }
  cairo_surface_mark_dirty_rectangle(_surface.Get(), x0, y0, x1 - x0, y1 - y0);
}

std::uint8_t AlphaMask::At(int x, int y) const {
  if (!_surface || x < 0 || y < 0 || x >= _width || y >= _height) return 0;
  return cairo_image_surface_get_data(_surface.Get())[std::size_t(y) * std::size_t(_stride) + std::size_t(x)];
}

}  // namespace dm
