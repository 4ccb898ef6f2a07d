// Shows the offline warning while the device has no network connection, and hides it when the
// connection returns; it follows the state on every physics step and keeps none of its own.
#pragma once

#include <functional>

#include "platform/backend/system_info.h"
#include "platform/component.h"

namespace dm {

class NetworkChecker : public Component {
 public:
  Ref<SceneObject> _worningPanel;
  // Where the state comes from; the device's by default (cheap: the platform looks it up at most
  // once a second and never waits on the network).
  std::function<NetworkReachability()> reachability = &SystemInfo::Reachability;

  void FixedUpdate() override;
};

}  // namespace dm
