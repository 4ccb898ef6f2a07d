// Showing and hiding the settings panel and its reward marker.
#include "shell/settings_panel.h"

namespace dm {

void SettingsPanel::Show() { Owner().SetActive(true); }

void SettingsPanel::Hide() { Owner().SetActive(false); }

void SettingsPanel::SetInstagramRewardActive(bool isActive) {
  if (_firstInstagramLinkTapReward) _firstInstagramLinkTapReward->SetActive(isActive);
}

}  // namespace dm
