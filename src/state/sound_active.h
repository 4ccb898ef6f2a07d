// Whether sound is switched on (settings panel); on until the player turns it off.
#pragma once

#include "state/stored_value.h"

namespace dm {

class SoundActive : public StoredBool<SoundActive> {
 public:
  static constexpr const char* KEY = "SoundActive";
  static constexpr bool defaultValue = true;
};

}  // namespace dm
