// Restarting every face animation of a group at the group's phase.
#include "stage/face_anim.h"

#include <cmath>

#include "platform/anim/animator.h"

namespace dm {

void FaceGroup::Start() {
  const float offset = _parent->Offset;
  for (Animator* animator : Owner().GetComponentsInChildren<Animator>()) {
    const AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    if (state.length <= 0) continue;
    const float seconds = std::fmod(offset, state.length);
    animator->Play(state.fullPathHash, 0, seconds / state.length);
  }
}

}  // namespace dm
