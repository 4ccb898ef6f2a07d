// An inclusive range of floats, as a stage's accepted stroke length, width and height.
#pragma once

#include <memory>

namespace dm {

struct RangeFloat {
  float Max = 0;
  float Min = 0;

  // Min <= value <= Max; false for NaN (every comparison with NaN fails).
  bool IsInner(float targetValue) const { return Min <= targetValue && targetValue <= Max; }
};

// Stages share their range objects with the stage display, so they are held by pointer.
using RangeRef = std::shared_ptr<RangeFloat>;

}  // namespace dm
