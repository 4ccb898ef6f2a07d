// The finger guide: carried round a circle clockwise at 90 degrees per second, always upright.
#pragma once

#include "platform/component.h"

namespace dm {

class FingerNav : public Component {
 public:
  Ref<SceneObject> finger;  // the finger picture, a child placed away from this object's pivot

  void Start() override;
  void Update() override;

 private:
  Ref<RectTransform> _transform;  // its own transform, remembered when it starts
};

}  // namespace dm
