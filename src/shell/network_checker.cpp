// The offline warning's per-step check.
#include "shell/network_checker.h"

namespace dm {

void NetworkChecker::FixedUpdate() {
  if (!_worningPanel || !reachability) return;
  switch (reachability()) {
    case NetworkReachability::NotReachable:
      _worningPanel->SetActive(true);
      break;
    case NetworkReachability::ReachableViaCarrierDataNetwork:
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      _worningPanel->SetActive(false);
      break;
    default:
      // A state the platform does not name leaves the warning as it is.
      break;
  }
}

}  // namespace dm
