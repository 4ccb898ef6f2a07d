// Haptic feedback behind the player's vibration switch.
#include "shell/taptic_active_manager.h"

#include "platform/backend/haptics.h"
#include "state/vibration_active.h"

namespace dm {

void TapticActiveManager::Start() { GetEngine().MarkSurvivor(&Owner()); }

void TapticActiveManager::Impact() {
  if (!VibrationActive::Value()) return;
  Haptics::LightImpact();
}

}  // namespace dm
