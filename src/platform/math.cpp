// Vector text forms and affine maths.
#include "platform/math.h"

#include <sstream>

namespace dm {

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
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Matrix2D Matrix2D::TRS(Vector2 t, float degrees, Vector2 s) {
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

Matrix2D Matrix2D::operator*(const Matrix2D& o) const {
  return {a * o.a + c * o.b,
          b * o.a + d * o.b,
          a * o.c + c * o.d,
          b * o.c + d * o.d,
          a * o.tx + c * o.ty + tx,
          b * o.tx + d * o.ty + ty};
}

Matrix2D Matrix2D::Inverse() const {
  const float det = Determinant();
  if (std::fabs(det) < 1e-20f) return Identity();
  const float inv = 1.0f / det;
  Matrix2D m;
  m.a = d * inv;
  m.b = -b * inv;
  m.c = -c * inv;
  m.d = a * inv;
  m.tx = -(m.a * tx + m.c * ty);
  m.ty = -(m.b * tx + m.d * ty);
  return m;
}

}  // namespace dm
