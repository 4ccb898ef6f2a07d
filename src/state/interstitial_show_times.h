// Number of interstitial advertisements dismissed on the stage screen since installation.
#pragma once

#include "state/stored_value.h"

namespace dm {

class InterstitialShowTimes : public StoredInt<InterstitialShowTimes> {
 public:
  static constexpr const char* KEY = "InterstitialShowTimes";
  static constexpr int defaultValue = 0;
};

}  // namespace dm
