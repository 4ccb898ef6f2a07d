// Keeps interstitials apart: whether a full interval of game time has passed since the last one
// (or since the stage screen started). All timing is on demand; it does nothing per frame.
#pragma once

#include "state/singleton_component.h"

namespace dm {

class InterstitialTimer : public SingletonComponent<InterstitialTimer> {
 public:
  // Seconds of game time when the current pause between interstitials began.
  float startedTime = 0;

  // True when game time now minus startedTime is strictly greater than the remote interval.
  bool CanShow() const;
  void StartTimer();

  // The remote InterstitialInterval, or its built-in value when no config store runs.
  static float CurrentInterval();
};

}  // namespace dm
