// The settings panel's place on the stage screen: the gear button on the HUD, the panel popup with
// its two switches and social link, and the components that bind them to the store and the wallet.
#pragma once

#include <string>

namespace dm {

class Button;
class CoinRewardManager;
class SceneObject;
class SettingsManager;
class SettingsPanel;
struct SceneKit;

struct SettingsScene {
  Button* openButton = nullptr;
  SettingsPanel* panel = nullptr;
  SettingsManager* manager = nullptr;
  CoinRewardManager* reward = nullptr;
};

// `socialUrl` is the address the social link opens (the settings' social page).
SettingsScene BuildSettingsScene(SceneKit& kit, SceneObject* hud, const std::string& socialUrl, bool japanese);

}  // namespace dm
