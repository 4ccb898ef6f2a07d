// The wobble's curve and its application to the card's objects.
#include "stage/card_wobble.h"

#include <cmath>
#include <numbers>

#include "platform/engine.h"

namespace dm {

// Computes a sine swing that fades linearly to zero, which Update applies to the targets each
// frame while playing. The negated comparison also turns NaN into 0.
float CardWobble::AngleAt(float seconds) {
  if (!(seconds >= 0.0f) || seconds >= kSeconds) return 0.0f;
  const float decay = 1.0f - seconds / kSeconds;
  return kDegrees * decay * std::sin(2.0f * std::numbers::pi_v<float> * seconds / kPeriod);
}

// Calling it during a wobble starts the curve again from the beginning.
void CardWobble::Play() { _startTime = Time::time(); }

void CardWobble::Apply(float degrees) {
  for (const Ref<SceneObject>& target : _targets) {
    if (target) target->Transform().SetLocalRotation(degrees);
  }
}

void CardWobble::Update() {
  if (!IsPlaying()) return;
  const float t = float(Time::time() - _startTime);
  if (t >= kSeconds) {
    // Marks the wobble as over, and the last Apply leaves the targets exactly upright.
    _startTime = -1;
    Apply(0.0f);
    return;
  }
  Apply(AngleAt(t));
}

}  // namespace dm
