// Whether the settings panel's social-media link was tapped, so its one-time coin reward is paid.
#pragma once

#include "state/stored_value.h"

namespace dm {

class InstagramFollowButtonTapped : public StoredBool<InstagramFollowButtonTapped> {
 public:
  static constexpr const char* KEY = "InstagramFollowButtonTapped";
  static constexpr bool defaultValue = false;
};

}  // namespace dm
