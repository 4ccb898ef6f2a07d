// Robert Penner's easing curves: progress 0–1 in, eased progress out (back and elastic overshoot).
#pragma once

namespace dm {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// f(0) = 0 and f(1) = 1 for every curve; t outside 0–1 is clamped.
float EaseValue(Ease ease, float t);

}  // namespace dm
