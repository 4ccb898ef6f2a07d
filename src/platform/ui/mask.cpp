// Mask membership tests for ray casts.
#include "platform/ui/mask.h"

#include <cmath>

#include "platform/ui/ui_registry.h"

namespace dm {

bool Mask::ContainsWorldPoint(Vector3 world) const {
  const Matrix2D& m = Transform().LocalToWorld();
  // A mask scaled flat has a determinant near zero and no usable inverse, so it is taken to
  // contain no point at all.
  if (std::fabs(m.Determinant()) < 1e-12f) return false;
  return Transform().Rect().Contains(m.Inverse().Apply(world.XY()));
}

void Mask::OnEnable() { UiStructure::Changed(); }
void Mask::OnDisable() { UiStructure::Changed(); }

}  // namespace dm
