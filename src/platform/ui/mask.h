// Clips the object's descendants to its rectangle (rotated rectangles too); nested masks intersect.
// Ray casts honour masks: a point outside any enclosing mask hits nothing inside it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace dm {

class Mask : public Component {
 public:
  // When false the mask's own image is not drawn, only its clip applies.
  bool ShowMaskGraphic() const { return _showMaskGraphic; }
  void SetShowMaskGraphic(bool show) { _showMaskGraphic = show; }

  // Whether a world point (in the canvas's world units) lies inside the mask's rectangle.
  bool ContainsWorldPoint(Vector3 world) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _showMaskGraphic = true;
};

}  // namespace dm
