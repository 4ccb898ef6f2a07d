// Small vector and 2D affine types used by transforms, the event system and the game.
#pragma once

#include <cmath>
#include <string>

namespace dm {

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / 57.29578f;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vector2&) const = default;
  constexpr float Dot(Vector2 o) const { return x * o.x + y * o.y; }
  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  // Zero stays zero rather than becoming NaN.
  Vector2 Normalized() const {
    const float len = Length();
    return len > 0.0f ? Vector2{x / len, y / len} : Vector2{};
  }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Length(); }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr explicit Vector3(Vector2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vector2 XY() const { return {x, y}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vector3 Normalized() const {
    const float len = Length();
    return len > 1e-12f ? *this / len : Vector3{};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
};

std::string ToString(Vector2 v);
std::string ToString(Vector3 v);

// 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
// A * B applies B first, then A (column-vector convention). Angles are in degrees,
// counter-clockwise positive in a y-up space. The one affine type of the engine: transforms,
// the event system and the renderer all use it.
struct Matrix2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  constexpr Matrix2D() = default;
  constexpr Matrix2D(float a_, float b_, float c_, float d_, float tx_, float ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static constexpr Matrix2D Identity() { return {}; }
  static constexpr Matrix2D Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Matrix2D Translation(Vector2 t) { return Translation(t.x, t.y); }
  static Matrix2D Rotation(float degrees);
  static constexpr Matrix2D Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr Matrix2D Scaling(Vector2 s) { return Scaling(s.x, s.y); }
  // Translate · Rotate · Scale: scale first, then rotate, then move; the usual local-to-parent.
  static Matrix2D TRS(Vector2 translation, float degrees, Vector2 scale);

  constexpr Matrix2D operator*(const Matrix2D& o) const {
    return {a * o.a + c * o.b,      b * o.a + d * o.b,      a * o.c + c * o.d,
            b * o.c + d * o.d,      a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Matrix2D& operator*=(const Matrix2D& o) { return *this = *this * o; }
  constexpr bool operator==(const Matrix2D&) const = default;

  // These append in local space: t.Translated(x, y) == t * Translation(x, y).
  Matrix2D Translated(float x, float y) const { return *this * Translation(x, y); }
  Matrix2D Rotated(float degrees) const { return *this * Rotation(degrees); }
  Matrix2D Scaled(float sx, float sy) const { return *this * Scaling(sx, sy); }

  constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Direction or size vectors: no translation.
  constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float Determinant() const { return a * d - b * c; }
  // The one singularity threshold: |det| at most kSingularDeterminant (or not finite).
  bool IsInvertible() const;
  // The identity when the transform is singular (zero scale); check IsInvertible first
  // where that matters, e.g. hit tests against a collapsed element.
  Matrix2D Inverse() const;
  // Length of the images of the unit x and y axes: the effective scale.
  float ScaleX() const { return std::sqrt(a * a + b * b); }
  float ScaleY() const { return std::sqrt(c * c + d * d); }
  // Rotation of the x axis in degrees, counter-clockwise positive.
  float RotationDegrees() const;
  // Only translation and axis scaling: rectangles stay axis-aligned rectangles.
  constexpr bool IsAxisAligned() const { return b == 0.0f && c == 0.0f; }

  bool Near(const Matrix2D& o, float tolerance) const;
};

inline constexpr float kSingularDeterminant = 1e-12f;

}  // namespace dm
