// Transform helpers that need trigonometry.
#include "platform/render/geometry.h"

#include <algorithm>
#include <numbers>

namespace dm {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

Affine2D Affine2D::Rotation(float degrees) {
  // Exact values at the quarter turns keep rotated rectangles pixel-exact.
  const float wrapped = std::fmod(degrees, 360.0f);
  const float w = wrapped < 0 ? wrapped + 360.0f : wrapped;
  float s, co;
  if (w == 0.0f) { s = 0; co = 1; }
  else if (w == 90.0f) { s = 1; co = 0; }
  else if (w == 180.0f) { s = 0; co = -1; }
  else if (w == 270.0f) { s = -1; co = 0; }
  else {
    s = std::sin(degrees * kDegToRad);
    co = std::cos(degrees * kDegToRad);
  }
  return {co, s, -s, co, 0, 0};
}

Affine2D Affine2D::TRS(Vec2 translation, float degrees, Vec2 scale) {
  return Translation(translation) * Rotation(degrees) * Scaling(scale);
}

bool Affine2D::IsInvertible() const {
  const float det = Determinant();
  return std::isfinite(det) && std::fabs(det) > 1e-12f;
}

Affine2D Affine2D::Inverse() const {
  if (!IsInvertible()) return Identity();
  const float inv = 1.0f / Determinant();
  const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

float Affine2D::RotationDegrees() const { return std::atan2(b, a) / kDegToRad; }

bool Affine2D::Near(const Affine2D& o, float tol) const {
  return std::fabs(a - o.a) <= tol && std::fabs(b - o.b) <= tol && std::fabs(c - o.c) <= tol &&
         std::fabs(d - o.d) <= tol && std::fabs(tx - o.tx) <= tol && std::fabs(ty - o.ty) <= tol;
}

Rect TransformBounds(const Affine2D& t, const Rect& r) {
  const Vec2 p[4] = {t.Apply({r.x, r.y}), t.Apply({r.XMax(), r.y}), t.Apply({r.x, r.YMax()}),
                     t.Apply({r.XMax(), r.YMax()})};
  Vec2 lo = p[0], hi = p[0];
  for (const Vec2& q : p) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return Rect::FromMinMax(lo, hi);
}

}  // namespace dm
