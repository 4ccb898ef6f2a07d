// The switches shown from, and written to, the store.
#include "shell/settings_manager.h"

#include "platform/log.h"
#include "state/sound_active.h"
#include "state/vibration_active.h"

namespace dm {

// Copies the stored values onto the switches before adding the listeners, so this first setting is
// not written back through them. Each switch is bound on its own: if one is missing, the other
// still works.
void SettingsManager::Start() {
  if (!_settingsPanel) {
    Log::Warning("SettingsManager has no settings panel; the sound and vibration switches are not bound");
    return;
  }
  const Ref<ToggleMobileUI> sound = _settingsPanel->SoundToggle();
  const Ref<ToggleMobileUI> vibration = _settingsPanel->VibrationToggle();
  if (sound) sound->SetValue(SoundActive::Value());
  if (vibration) vibration->SetValue(VibrationActive::Value());
  if (sound) sound->OnValueChanged.Add([](bool isOn) { SoundActive::SetValue(isOn); });
  if (vibration) vibration->OnValueChanged.Add([](bool isOn) { VibrationActive::SetValue(isOn); });
}

}  // namespace dm
