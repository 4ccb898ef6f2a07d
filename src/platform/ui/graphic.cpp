// Ray-cast flag bookkeeping shared by every drawn widget.
#include "platform/ui/graphic.h"

#include "platform/ui/ui_registry.h"

namespace dm {

void Graphic::SetRaycastTarget(bool on) {
  if (on == _raycastTarget) return;
  _raycastTarget = on;
  UiStructure::Changed();
}

void Graphic::OnEnable() { UiStructure::Changed(); }
void Graphic::OnDisable() { UiStructure::Changed(); }

}  // namespace dm
