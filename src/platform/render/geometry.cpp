// Bounds of transformed rectangles.
#include "platform/render/geometry.h"

#include <algorithm>

namespace dm {

// Takes the least and greatest coordinates of all four transformed corners, because under rotation
// or a negative scale any corner can become an extreme.
Rect TransformBounds(const Matrix2D& t, const Rect& r) {
  const Vector2 p[4] = {t.Apply({r.x, r.y}), t.Apply({r.XMax(), r.y}), t.Apply({r.x, r.YMax()}),
                     t.Apply({r.XMax(), r.YMax()})};
  Vector2 lo = p[0], hi = p[0];
  for (const Vector2& q : p) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return Rect::FromMinMax(lo, hi);
}

}  // namespace dm
