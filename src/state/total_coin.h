// The player's coin total.
#pragma once

#include "state/stored_value.h"

namespace dm {

class TotalCoin : public StoredInt<TotalCoin> {
 public:
  static constexpr const char* KEY = "TotalCoin";
  static constexpr int defaultValue = 0;
};

}  // namespace dm
