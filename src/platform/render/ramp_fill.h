// A colour ramp along one direction over a convex polygon, blended straight into premultiplied
// ARGB32 pixels with anti-aliased edges. A rotated gradient band drawn this way costs a table
// lookup and a blend per pixel, where a transformed gradient through the compositor costs several
// times that.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/geometry.h"

namespace dm {

// One colour of a gradient at `offset` (0 at the start, 1 at the end).
struct GradientStop {
  float offset = 0;
  Color color;
};

// The ramp's colours at evenly spaced positions, premultiplied 0xAARRGGBB words.
struct RampTable {
  static constexpr int kSize = 256;
  std::array<std::uint32_t, kSize> argb{};

  // Straight-alpha colours interpolated between the stops (sorted by offset, clamped to 0–1),
  // padded with the end colours beyond the first and the last stop.
  static RampTable FromStops(std::span<const GradientStop> stops);
};

// Where a pixel lies along the ramp: u = perPixel.x * x + perPixel.y * y + atOrigin, at the pixel's
// centre (device pixels, top row 0); 0 is the ramp's start, 1 its end, and values beyond are padded.
struct RampAxis {
  Vector2 perPixel;
  float atOrigin = 0;
};

// Pixel rows run from the top; `polygon` is convex, in device pixels (top-down), either winding.
// Edge pixels are covered by the share of the pixel inside the polygon (four sample rows a pixel).
// A polygon or axis that is not finite draws nothing.
void FillConvexRamp(std::uint8_t* pixels, int width, int height, int stride, std::span<const Vector2> polygon,
                    const RampAxis& axis, const RampTable& table);

// The part of the convex polygon `subject` inside the convex polygon `clip` (both either winding);
// empty when they do not overlap.
std::vector<Vector2> ClipConvexPolygon(std::span<const Vector2> subject, std::span<const Vector2> clip);

}  // namespace dm
