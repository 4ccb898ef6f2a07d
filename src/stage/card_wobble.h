// A small wobble of the picture card after a failed stroke: a few degrees back and forth, dying out
// within about a third of a second.
#pragma once

#include <vector>

#include "platform/component.h"

namespace dm {

class CardWobble : public Component {
 public:
  static constexpr float kSeconds = 0.36f;
  static constexpr float kDegrees = 2.2f;
  static constexpr float kPeriod = 0.12f;

  // The objects turned together about their own pivots (card, its shadow, the picture).
  std::vector<Ref<SceneObject>> _targets;

  void Play();
  bool IsPlaying() const { return _startTime >= 0; }
  // The turn at `seconds` after the start; 0 from kSeconds on.
  static float AngleAt(float seconds);
  void Update() override;

 private:
  void Apply(float degrees);

  double _startTime = -1;
};

}  // namespace dm
