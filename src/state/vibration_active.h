// Whether haptic feedback is switched on (settings panel); on until the player turns it off.
#pragma once

#include "state/stored_value.h"

namespace dm {

class VibrationActive : public StoredBool<VibrationActive> {
 public:
  static constexpr const char* KEY = "VibrationActive";
  static constexpr bool defaultValue = true;
};

}  // namespace dm
