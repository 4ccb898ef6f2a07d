// Highest level number cleared so far (levels count from 1; 0 = none); the stage flow only ever raises it.
#pragma once

#include "state/stored_value.h"

namespace dm {

class ClearedStageLevel : public StoredInt<ClearedStageLevel> {
 public:
  static constexpr const char* KEY = "ClearedLevel";
  static constexpr int defaultValue = 0;
};

}  // namespace dm
