// Plain 2D value types of the renderer: points, colours, rectangles and affine transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace dm {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
  float Length() const { return std::sqrt(x * x + y * y); }
  // Zero stays zero rather than becoming NaN.
  Vec2 Normalized() const {
    const float len = Length();
    return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
  }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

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
  static constexpr Rect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  static constexpr Rect FromCenter(Vec2 c, Vec2 size) { return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y}; }

  constexpr float XMax() const { return x + w; }
  constexpr float YMax() const { return y + h; }
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + w, y + h}; }
  constexpr Vec2 Size() const { return {w, h}; }
  constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  constexpr bool IsEmpty() const { return !(w > 0.0f) || !(h > 0.0f); }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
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
  constexpr Rect Offset(Vec2 d) const { return {x + d.x, y + d.y, w, h}; }
  constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
// A * B applies B first, then A (column-vector convention). Angles are in degrees,
// counter-clockwise positive in a y-up space.
struct Affine2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  constexpr Affine2D() = default;
  constexpr Affine2D(float a_, float b_, float c_, float d_, float tx_, float ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static constexpr Affine2D Identity() { return {}; }
  static constexpr Affine2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Affine2D Translation(Vec2 t) { return Translation(t.x, t.y); }
  static Affine2D Rotation(float degrees);
  static constexpr Affine2D Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr Affine2D Scaling(Vec2 s) { return Scaling(s.x, s.y); }
  // Translate · Rotate · Scale: scale first, then rotate, then move; the usual local-to-parent.
  static Affine2D TRS(Vec2 translation, float degrees, Vec2 scale);

  constexpr Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b,      b * o.a + d * o.b,      a * o.c + c * o.d,
            b * o.c + d * o.d,      a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2D& operator*=(const Affine2D& o) { return *this = *this * o; }
  constexpr bool operator==(const Affine2D&) const = default;

  // These append in local space: t.Translated(x, y) == t * Translation(x, y).
  Affine2D Translated(float x, float y) const { return *this * Translation(x, y); }
  Affine2D Rotated(float degrees) const { return *this * Rotation(degrees); }
  Affine2D Scaled(float sx, float sy) const { return *this * Scaling(sx, sy); }

  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Direction or size vectors: no translation.
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float Determinant() const { return a * d - b * c; }
  bool IsInvertible() const;
  // The identity when the transform is singular (zero scale); check IsInvertible first
  // where that matters, e.g. hit tests against a collapsed element.
  Affine2D Inverse() const;
  // Length of the images of the unit x and y axes: the effective scale.
  float ScaleX() const { return std::sqrt(a * a + b * b); }
  float ScaleY() const { return std::sqrt(c * c + d * d); }
  // Rotation of the x axis in degrees, counter-clockwise positive.
  float RotationDegrees() const;
  // Only translation and axis scaling: rectangles stay axis-aligned rectangles.
  constexpr bool IsAxisAligned() const { return b == 0.0f && c == 0.0f; }

  bool Near(const Affine2D& o, float tolerance) const;
};

// Bounding box of a transformed rectangle.
Rect TransformBounds(const Affine2D& t, const Rect& r);

}  // namespace dm
