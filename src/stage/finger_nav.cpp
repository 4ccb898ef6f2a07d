// Finger guide rotation.
#include "stage/finger_nav.h"

#include "platform/engine.h"

namespace dm {

void FingerNav::Start() { _transform = &Transform(); }

void FingerNav::Update() {
  if (!_transform) return;
  _transform->RotateZ(-90.0f * Time::deltaTime());
  // The finger keeps one fixed orientation while it is carried round.
  finger->Transform().SetRotation(90.0f);
}

}  // namespace dm
