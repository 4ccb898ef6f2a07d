// The settings panel's widgets: the sound and vibration switches, the social-media link and the
// marker that advertises the link's first-tap reward.
#pragma once

#include "platform/component.h"
#include "shell/settings_toggle.h"
#include "shell/social_link.h"

namespace dm {

class SettingsPanel : public Component {
 public:
  // Set up by the scene.
  Ref<ToggleMobileUI> _soundToggle;
  Ref<ToggleMobileUI> _vibrationToggle;
  Ref<UrlLink> _instagramLink;
  Ref<SceneObject> _firstInstagramLinkTapReward;

  // The widgets, or empty when the scene left one out.
  Ref<ToggleMobileUI> SoundToggle() const { return _soundToggle; }
  Ref<ToggleMobileUI> VibrationToggle() const { return _vibrationToggle; }
  Ref<UrlLink> InstagramLink() const { return _instagramLink; }

  std::string TypeName() const override { return "SettingsPanel"; }

  // Activate or deactivate the panel's own object (its open and close buttons call these).
  void Show();
  void Hide();
  // Shows or hides the first-tap reward marker.
  void SetInstagramRewardActive(bool isActive);
};

}  // namespace dm
