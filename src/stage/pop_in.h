// An entrance for a button that appears: each time its object is shown it grows from a smaller size
// to its own with a slight overshoot, over a quarter of a second.
#pragma once

#include "platform/component.h"

namespace dm {

class PopIn : public Component {
 public:
  static constexpr float kSeconds = 0.25f;
  static constexpr float kStartScale = 0.6f;

  // The scale at `seconds` after the object was shown: kStartScale at 0, 1 from kSeconds on.
  static float ScaleAt(float seconds);

  void OnEnable() override;
  void Update() override;
  bool IsPlaying() const { return _startTime >= 0; }

 private:
  void SetScale(float s);

  double _startTime = -1;
};

}  // namespace dm
