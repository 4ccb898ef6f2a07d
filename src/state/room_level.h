// Number of room decorations bought so far.
#pragma once

#include "state/stored_value.h"

namespace dm {

class RoomLevel : public StoredInt<RoomLevel> {
 public:
  static constexpr const char* KEY = "RoomLevel";
  static constexpr int defaultValue = 0;
};

}  // namespace dm
