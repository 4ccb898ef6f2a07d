// What the remote-configuration service needs from the machine, and the check for it.
#pragma once

#include <string_view>

namespace dm {

// Outcome of the dependency check. Only Available (0) means the service can be used.
enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdating = 5,
  UnavailableUpdateRequired = 6,
  UnavailableOther = 7,
};

std::string_view DependencyStatusName(DependencyStatus status);

// Available when libcurl initialises and speaks http and https (file URLs are read without it).
// Quick and never blocking.
DependencyStatus CheckRemoteConfigDependencies();

}  // namespace dm
