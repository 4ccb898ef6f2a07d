// The one-time coin reward for the first tap on the settings panel's social-media link.
#pragma once

#include "platform/component.h"
#include "shell/settings_panel.h"

namespace dm {

class CoinRewardManager : public Component {
 public:
  // Set up by the scene: the owner of the link and of the first-tap reward marker.
  Ref<SettingsPanel> _settingsPanel;

  // Coins paid for the first tap on the link, once per installation.
  static constexpr int INSTA_RWD = 100;

  // Shows the marker while the link has never been tapped and listens to the link's taps.
  void Start() override;
  std::string TypeName() const override { return "CoinRewardManager"; }

 private:
  void OnLinkTapped();
};

}  // namespace dm
