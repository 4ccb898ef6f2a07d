// Vector text forms and affine maths.
#include "platform/math.h"

#include <sstream>

namespace dm {

// Uses the stream's default six significant digits, so 1234567 prints as 1.23457e+06; not meant
// for exact round trips.
std::string ToString(Vector2 v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ")";
  return out.str();
}

std::string ToString(Vector3 v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

Matrix2D Matrix2D::Rotation(float degrees) {
  // Exact values at the quarter turns keep rotated rectangles pixel-exact.
  const float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -90 becomes 270 and matches the exact case below.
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

Matrix2D Matrix2D::TRS(Vector2 translation, float degrees, Vector2 scale) {
  return Translation(translation) * Rotation(degrees) * Scaling(scale);
}

bool Matrix2D::IsInvertible() const {
  const float det = Determinant();
  // The finite test also rejects NaN and overflowed determinants.
  return std::isfinite(det) && std::fabs(det) > kSingularDeterminant;
}

Matrix2D Matrix2D::Inverse() const {
  if (!IsInvertible()) return Identity();
  const float inv = 1.0f / Determinant();
  const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
  // The new translation undoes the old one after the inverse linear part. With scale 2 and tx 10,
  // ia is 0.5 and the new tx is -5, so 3 maps to 16 and back to 3.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// The result lies within -180 to 180, so Rotation(270) reads back as -90.
float Matrix2D::RotationDegrees() const { return std::atan2(b, a) * kRadToDeg; }

// The tolerance is absolute per entry and inclusive; a NaN entry makes it false.
bool Matrix2D::Near(const Matrix2D& o, float tol) const {
  return std::fabs(a - o.a) <= tol && std::fabs(b - o.b) <= tol && std::fabs(c - o.c) <= tol &&
         std::fabs(d - o.d) <= tol && std::fabs(tx - o.tx) <= tol && std::fabs(ty - o.ty) <= tol;
}

}  // namespace dm
