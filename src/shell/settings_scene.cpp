// Building the settings panel: a paper card over a dimmed stage screen.
#include "shell/settings_scene.h"

#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/outline_effect.h"
#include "scenes/scene_kit.h"
#include "shell/settings_manager.h"
#include "shell/settings_panel.h"
#include "shell/settings_toggle.h"
#include "shell/social_link.h"
#include "shell/social_link_reward.h"

namespace dm {
namespace {

// Above the HUD (10), a turning page (20) and the pen-skin popup (40); below the ad overlays.
constexpr int kSettingsSortOrder = 50;
// The children below are placed by fixed offsets inside this size. The divider sits 580 below the
// top edge and the link's top 670 below it (920 - 175 - 75), so a lower card pushes the link into
// the divider.
constexpr float kCardWidth = 820;
constexpr float kCardHeight = 920;
constexpr float kSwitchWidth = 200;
constexpr float kSwitchHeight = 110;
// Leaves a rim of 11 around the knob: (110 - 88) / 2 above and below, and the same at the end of
// its travel, where 45 + 44 = 89 of the track's half width of 100.
constexpr float kKnobSize = 88;

struct Texts {
  const char* title;
  const char* sound;
  const char* vibration;
  const char* link;
};

// The fields point at string literals, so the returned struct stays valid for the whole run.
Texts TextsFor(bool japanese) {
  if (japanese) return {"設定", "サウンド", "バイブ", "フォローする"};
  return {"Settings", "Sound", "Vibration", "Follow us"};
}

// A switch: the tinted track is the button's target, the knob starts at the "on" side, so its
// distance from the centre is the knob's travel.
ToggleMobileUI* BuildSwitch(SceneKit& kit, SceneObject* row, const std::string& name) {
  // Hung from the row's right edge and moved in by half its width, so the switch ends flush with
  // the row.
  SceneObject* object = kit.Node(row, name, {1, 0.5f}, {kSwitchWidth, kSwitchHeight}, {-kSwitchWidth / 2, 0});
  // The "on" colour is only a starting value: ToggleMobileUI::Start repaints the track for the
  // actual state.
  Image* track = kit.Panel(object, ToggleMobileUI::ON_BG_COLOR, {.cornerRadius = kSwitchHeight / 2, .raycast = Raycast::On});
  // With a radius of half the height, the end caps are centred (200 - 110) / 2 = 45 from the
  // middle; the knob stops on those centres.
  const float travel = (kSwitchWidth - kSwitchHeight) / 2;
  // ToggleMobileUI::Start reads this x as the knob's travel, so a knob placed at 0 would never
  // move.
  SceneObject* knob = kit.Node(object, "Handle", {0.5f, 0.5f}, {kKnobSize, kKnobSize}, {travel, 0});
  kit.Panel(knob, palette::kPaper, {.cornerRadius = kKnobSize / 2});
  knob->AddComponent<ShadowEffect>(Color{0.17f, 0.17f, 0.23f, 0.25f}, Vector2{0, -4});

  auto* toggle = object->AddComponent<ToggleMobileUI>();
  // Both references have to be set before Start runs, since it measures the knob and paints the
  // track through them.
  toggle->backgroundImage = track;
  toggle->handle = &knob->Transform();
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(track);
  // The listener keeps a Ref and tests it on every tap, so a tap that comes after the toggle is
  // gone does nothing.
  const Ref<ToggleMobileUI> tapped(toggle);
  button->onClick.AddListener([tapped] {
    if (tapped) tapped->SwitchToggle();
  });
  return toggle;
}

// One line of the card: an icon, a name and a switch at the right.
ToggleMobileUI* BuildSwitchRow(SceneKit& kit, SceneObject* card, const std::string& rowName, float y,
                               const std::string& icon, const std::string& label, const std::string& switchName) {
  // 680 wide, which leaves a margin of 70 on each side of the card. The rows are 150 high and
  // their callers place them 170 apart, so 20 stays free between them.
  SceneObject* row = kit.Node(card, rowName, {0.5f, 1}, {kCardWidth - 140, 150}, {0, y});
  kit.Picture(kit.Node(row, "Icon", {0, 0.5f}, {96, 96}, {48, 0}), icon);
  // The text box runs from 130 to 470 and the switch begins at 680 - 200 = 480, so a wider label
  // box would run under the switch.
  kit.Label(kit.Node(row, "Label", {0, 0.5f}, {340, 110}, {130 + 170, 0}), label,
            {.size = 54, .alignment = TextAnchor::MiddleLeft, .wrap = TextWrap::SingleLine, .minSize = 34});
  return BuildSwitch(kit, row, switchName);
}

// The social link, with the reward marker riding on its top-right corner.
UrlLink* BuildLink(SceneKit& kit, SceneObject* card, const std::string& url, const std::string& label,
                   Ref<SceneObject>& marker) {
  Button* button = kit.PillButton(card, "LinkSocial", {0.5f, 0}, {560, 150}, {0, 175}, palette::kBadge,
                                  {label, "ui/settings/social.svg"});
  SceneObject* object = &button->Owner();
  auto* link = object->AddComponent<UrlLink>();
  link->_url = url;
  const Ref<UrlLink> tapped(link);
  // The tap goes through UrlLink::OnClick, which opens the address and then runs OnClickLink.
  // CoinRewardManager listens there and not on the button.
  button->onClick.AddListener([tapped] {
    if (tapped) tapped->OnClick();
  });

  // A child of the button, so it moves with it; CoinRewardManager hides it once the first tap is
  // paid.
  SceneObject* badge = kit.Node(object, "FirstTapReward", {1, 1}, {210, 76}, {-40, 6});
  kit.Panel(kit.Node(badge, "Shadow", {0.5f, 0.5f}, {210, 76}, {0, -5}), palette::kShadow, {.cornerRadius = 38});
  kit.Panel(kit.Stretched(badge, "Face"), palette::kHint, {.cornerRadius = 38});
  kit.Picture(kit.Node(badge, "Diamond", {0, 0.5f}, {54, 54}, {44, 0}), "ui/diamond.svg");
  // The amount comes from the constant that is paid out, so the marker can't promise a different
  // sum.
  kit.Label(kit.Node(badge, "Amount", {0, 0.5f}, {130, 70}, {135, 0}),
            "+" + std::to_string(CoinRewardManager::INSTA_RWD), {.size = 40, .wrap = TextWrap::SingleLine});
  marker = badge;
  return link;
}

// Builds from back to front: dim layer, card shadow, paper, then the contents. The order of the
// calls is the stacking order, so new card contents belong after the paper.
SettingsPanel* BuildPanel(SceneKit& kit, const std::string& socialUrl, bool japanese) {
  const Texts texts = TextsFor(japanese);
  SceneObject* root = kit.Root("SettingsPanel", CanvasKind::Overlay, SortOrder{kSettingsSortOrder});
  // The dim layer takes every press, so nothing behind the panel can be drawn on or tapped.
  kit.Panel(kit.Stretched(root, "Dim"), Color{0.17f, 0.17f, 0.23f, 0.55f}, {.raycast = Raycast::On});
  SceneObject* card = kit.Node(root, "Card", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, 0});
  kit.Panel(kit.Node(card, "Shadow", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, -14}), palette::kShadow,
            {.cornerRadius = 56});
  kit.Panel(kit.Stretched(card, "Paper"), palette::kPaper, {.cornerRadius = 56});
  kit.Label(kit.Node(card, "Title", {0.5f, 1}, {520, 110}, {0, -110}), texts.title,
            {.size = 72, .wrap = TextWrap::SingleLine});
  Button* close = kit.PillButton(card, "BtnSettingsClose", {1, 1}, {110, 110}, {-90, -100},
                                 palette::kBarTrack, {.iconAsset = "ui/settings/close.svg"});

  // The component sits on the root, so the dim layer and the card belong to the same object that
  // is switched off at the end.
  auto* panel = root->AddComponent<SettingsPanel>();
  // Rows and divider hang from the card's top edge: the rows cover 215 to 365 and 385 to 535, and
  // the divider follows at 580.
  panel->_soundToggle = BuildSwitchRow(kit, card, "SoundRow", -290, "ui/settings/sound.svg", texts.sound, "ToggleSound");
  panel->_vibrationToggle =
      BuildSwitchRow(kit, card, "VibrationRow", -460, "ui/settings/vibration.svg", texts.vibration, "ToggleVibration");
  kit.Panel(kit.Node(card, "Divider", {0.5f, 1}, {kCardWidth - 140, 6}, {0, -580}), palette::kBarTrack,
            {.cornerRadius = 3});
  // BuildLink hands the marker back through this reference, because its return value is the link.
  Ref<SceneObject> marker;
  panel->_instagramLink = BuildLink(kit, card, socialUrl, texts.link, marker);
  panel->_firstInstagramLinkTapReward = marker;

  const Ref<SettingsPanel> shown(panel);
  close->onClick.AddListener([shown] {
    if (shown) shown->Hide();
  });
  // Back (Esc) closes the panel like its close button.
  root->AddComponent<ClosablePanel>()->SetCloseAction([shown] {
    if (shown) shown->Hide();
  });
  // Switched off last, when everything is wired; the gear button's Show brings it up.
  root->SetActive(false);
  return panel;
}

// Needs the finished panel, since the listener holds a reference to it.
Button* BuildOpenButton(SceneKit& kit, SceneObject* hud, SettingsPanel* panel) {
  // Right of the present bar, clear of the corner buttons below it.
  Button* open = kit.PillButton(hud, "BtnSettingsOpen", {1, 0}, {130, 130}, {-110, 390}, palette::kPaper,
                                {.iconAsset = "ui/gear.svg"});
  const Ref<SettingsPanel> shown(panel);
  open->onClick.AddListener([shown] {
    if (shown) shown->Show();
  });
  return open;
}

}  // namespace

// The panel comes first because the gear button, the settings manager and the reward manager each
// refer to it.
SettingsScene BuildSettingsScene(SceneKit& kit, SceneObject* hud, const std::string& socialUrl, bool japanese) {
  SettingsScene scene;
  scene.panel = BuildPanel(kit, socialUrl, japanese);
  scene.openButton = BuildOpenButton(kit, hud, scene.panel);
  // The two managers get objects of their own, outside the panel's root, which is inactive at this
  // point.
  scene.manager = kit.engine.CreateObject("SettingsManager")->AddComponent<SettingsManager>();
  scene.manager->_settingsPanel = scene.panel;
  scene.reward = kit.engine.CreateObject("CoinRewardManager")->AddComponent<CoinRewardManager>();
  // CoinRewardManager::Start looks up the link and the marker through this reference; without it,
  // it logs a warning and no reward is paid.
  scene.reward->_settingsPanel = scene.panel;
  return scene;
}

}  // namespace dm
