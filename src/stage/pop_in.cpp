// The entrance curve (an ease-out with a small overshoot) and its scale.
#include "stage/pop_in.h"

#include "platform/engine.h"

namespace dm {

float PopIn::ScaleAt(float seconds) {
  if (!(seconds > 0.0f)) return kStartScale;
  if (seconds >= kSeconds) return 1.0f;
  // Back ease-out: passes 1 a little before the end, peaks about 6 % above, and settles on 1.
  const float t = seconds / kSeconds - 1.0f;
  constexpr float c = 1.4f;
  const float eased = 1.0f + (c + 1.0f) * t * t * t + c * t * t;
  return kStartScale + (1.0f - kStartScale) * eased;
}

void PopIn::SetScale(float s) { Transform().SetLocalScale({s, s, 1}); }

void PopIn::OnEnable() {
  _startTime = Time::time();
  SetScale(kStartScale);
}

void PopIn::Update() {
  if (!IsPlaying()) return;
  const float t = float(Time::time() - _startTime);
  SetScale(ScaleAt(t));
  if (t >= kSeconds) _startTime = -1;
}

}  // namespace dm
