// Base of every drawn widget (Image, RawImage, Text, LineRenderer…): the ray-cast target flag.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace dm {

class Graphic : public Component {
 public:
  // Ray-cast targets receive pointer events and are returned by EventSystem::RaycastAll.
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool on);

  // Whether a point inside the rectangle (local coordinates, pivot at the origin) counts as a hit.
  virtual bool IsRaycastLocationValid(Vector2 localPoint) const {
    (void)localPoint;
    return true;
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool _raycastTarget = true;
};

}  // namespace dm
