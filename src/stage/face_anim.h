// Faces that start their animation at a common phase: FaceAnim holds the phase, FaceGroup applies it.
#pragma once

#include "platform/component.h"

namespace dm {

class FaceAnim : public Component {
 public:
  float Offset = 0;  // seconds into the face animations at which the group starts
};

class FaceGroup : public Component {
 public:
  Ref<FaceAnim> _parent;

  void Start() override;
};

}  // namespace dm
