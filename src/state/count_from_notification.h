// Number of times the game was opened from one of its reminder notifications.
#pragma once

#include "state/stored_value.h"

namespace dm {

class CountFromNotification : public StoredInt<CountFromNotification> {
 public:
  static constexpr const char* KEY = "CountFromNotification";
  static constexpr int defaultValue = 0;
};

}  // namespace dm
