// The offline warning: a notice along the bottom of the stage screen, shown by its network checker
// while the device has no connection.
#pragma once

namespace dm {

class NetworkChecker;
struct SceneKit;

NetworkChecker* BuildOfflineWarning(SceneKit& kit, bool japanese);

}  // namespace dm
