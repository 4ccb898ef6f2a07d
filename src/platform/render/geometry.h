// Plain value types of the renderer: colours and rectangles (points and transforms are the
// engine's Vector2 and Matrix2D).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace dm {

// RGBA with straight (not premultiplied) alpha, each channel 0–1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Magenta() { return {1, 0, 1, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  // 8-bit channels, e.g. FromRgba8(255, 128, 0).
  static constexpr Color FromRgba8(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // 0xRRGGBB, fully opaque.
  static constexpr Color FromHex(std::uint32_t rgb) {
    return FromRgba8(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
  }

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  // Channel-wise product: how a tint modulates an image.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color Lerp(const Color& p, const Color& q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
  }
  // True when every channel is within tolerance of the other colour's.
  bool Near(const Color& o, float tolerance) const {
    return std::fabs(r - o.r) <= tolerance && std::fabs(g - o.g) <= tolerance &&
           std::fabs(b - o.b) <= tolerance && std::fabs(a - o.a) <= tolerance;
  }
};

// Axis-aligned rectangle: (x, y) is the corner with the smallest coordinates
// (the lower-left one in the renderer's y-up space), w and h its extent.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  static constexpr Rect FromMinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  static constexpr Rect FromCenter(Vector2 c, Vector2 size) { return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}; }

  constexpr float XMax() const { return x + w; }
  constexpr float YMax() const { return y + h; }
  constexpr Vector2 Min() const { return {x, y}; }
  constexpr Vector2 Max() const { return {x + w, y + h}; }
  constexpr Vector2 Size() const { return {w, h}; }
  constexpr Vector2 Center() const { return {x + w / 2, y + h / 2}; }
  constexpr bool IsEmpty() const { return !(w > 0.0f) || !(h > 0.0f); }
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  constexpr bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  // Empty (zero size at the origin of this rect) when they do not overlap.
  constexpr Rect Intersect(const Rect& o) const {
    const float x0 = x > o.x ? x : o.x;
    const float y0 = y > o.y ? y : o.y;
    const float x1 = XMax() < o.XMax() ? XMax() : o.XMax();
    const float y1 = YMax() < o.YMax() ? YMax() : o.YMax();
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  constexpr Rect Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  constexpr Rect Offset(Vector2 d) const { return {x + d.x, y + d.y, w, h}; }
  constexpr bool operator==(const Rect&) const = default;
};

// Bounding box of a transformed rectangle.
Rect TransformBounds(const Matrix2D& t, const Rect& r);

}  // namespace dm
