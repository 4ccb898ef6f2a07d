// Binds the settings panel's switches to the stored sound and vibration settings.
#pragma once

#include "platform/component.h"
#include "shell/settings_panel.h"

namespace dm {

class SettingsManager : public Component {
 public:
  // Set up by the scene.
  Ref<SettingsPanel> _settingsPanel;

  // Shows the stored settings on the switches and stores every change a tap makes, at once.
  void Start() override;
  std::string TypeName() const override { return "SettingsManager"; }
};

}  // namespace dm
