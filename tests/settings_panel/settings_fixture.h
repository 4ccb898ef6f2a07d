// A small stand-in for the settings panel on an overlay canvas: two switches, the social link and
// its reward marker, on an in-memory store, with opened addresses and haptic impacts recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend/haptics.h"
#include "platform/backend/url_opener.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "shell/settings_manager.h"
#include "shell/settings_panel.h"
#include "shell/settings_toggle.h"
#include "shell/social_link.h"
#include "shell/social_link_reward.h"
#include "support/memory_store.h"
#include "support/ui_fixture.h"

namespace dm::test {

inline constexpr const char* kSocialUrl = "https://social.example.com/doodlemere-test";

// Colours and positions reached through tweens are compared with a little slack.
inline bool Near(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
         std::fabs(a.a - b.a) < 1e-4f;
}
inline bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

class SettingsFixture : public UiFixture {
 protected:
  SettingsFixture() {
    Haptics::SetHandler([this] { ++impacts; });
    UrlOpener::SetHandler([this](const std::string& url) {
      events.push_back("open " + url);
      return true;
    });
    canvas = &MakeCanvas("SettingsCanvas")->Owner();
  }

  // A switch whose knob the scene placed at `knobX` from the centre, with its tap bound.
  ToggleMobileUI* MakeSwitch(SceneObject* parent, const std::string& name, float knobX, Vector2 position = {}) {
    SceneObject* object = Create(name, parent);
    object->Transform().Place({0.5f, 0.5f}, {100, 50}, position);
    auto* track = object->AddComponent<Image>();
    SceneObject* knob = Create("Handle", object);
    knob->Transform().Place({0.5f, 0.5f}, {40, 40}, {knobX, 0});
    knob->AddComponent<Image>()->SetRaycastTarget(false);
    auto* toggle = object->AddComponent<ToggleMobileUI>();
    toggle->backgroundImage = track;
    toggle->handle = &knob->Transform();
    auto* button = object->AddComponent<Button>();
    button->onClick.AddListener([toggle] { toggle->SwitchToggle(); });
    return toggle;
  }

  // The panel, hidden like the game's until it is shown.
  SettingsPanel* MakePanel() {
    SceneObject* root = Create("Panel", canvas);
    root->Transform().Place({0.5f, 0.5f}, {400, 600}, {0, 0});
    auto* panel = root->AddComponent<SettingsPanel>();
    panel->_soundToggle = MakeSwitch(root, "ToggleSound", 25, {0, 150});
    panel->_vibrationToggle = MakeSwitch(root, "ToggleVibration", 25, {0, 0});
    SceneObject* linkObject = Create("LinkSocial", root);
    linkObject->Transform().Place({0.5f, 0.5f}, {200, 60}, {0, -150});
    linkObject->AddComponent<Image>();
    auto* link = linkObject->AddComponent<UrlLink>();
    link->_url = kSocialUrl;
    linkObject->AddComponent<Button>()->onClick.AddListener([link] { link->OnClick(); });
    SceneObject* marker = Create("FirstTapReward", linkObject);
    marker->Transform().Place({1, 1}, {40, 20}, {0, 0});
    panel->_instagramLink = link;
    panel->_firstInstagramLinkTapReward = marker;
    root->SetActive(false);
    return panel;
  }

  SettingsManager* MakeManager(SettingsPanel* panel) {
    auto* manager = Create("SettingsManager")->AddComponent<SettingsManager>();
    manager->_settingsPanel = panel;
    return manager;
  }
  CoinRewardManager* MakeRewardManager(SettingsPanel* panel) {
    auto* reward = Create("CoinRewardManager")->AddComponent<CoinRewardManager>();
    reward->_settingsPanel = panel;
    return reward;
  }

  void TapObject(SceneObject* object) { Tap(ScreenCenterOf(object)); }

  int ErrorLines() {
    int count = 0;
    for (const LogLine& line : log.Sink().Lines()) count += line.level == LogLevel::Error ? 1 : 0;
    return count;
  }

  // What a switch shows: its background colour and its knob's x.
  static Color Background(const ToggleMobileUI& toggle) { return toggle.backgroundImage->GetColor(); }
  static float KnobX(const ToggleMobileUI& toggle) { return toggle.handle->AnchoredPosition().x; }
  // Whether the switch shows `isOn` completely: its colour and its knob at that side.
  static bool Shows(const ToggleMobileUI& toggle, bool isOn) {
    return Near(Background(toggle), isOn ? ToggleMobileUI::ON_BG_COLOR : ToggleMobileUI::OFF_BG_COLOR) &&
           Near(KnobX(toggle), isOn ? toggle.handlePosX : -toggle.handlePosX);
  }

  ScopedMemoryPrefs prefs;
  SceneObject* canvas = nullptr;
  int impacts = 0;
  std::vector<std::string> events;
};

}  // namespace dm::test
