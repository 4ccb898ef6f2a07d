// The pen skins' place on the stage screen.
#include "skins/pen_skin_scene.h"

#include "collection/collection_scene.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "scenes/scene_kit.h"
#include "skins/pen_skins.h"
#include "skins/skin_get_panel.h"
#include "skins/skin_image_setter.h"

namespace dm {
namespace {

// Popups cover the HUD (10) and a turning page (20).
constexpr int kGetPanelSortOrder = 40;

// Hands the icon's image back through `skinImage`, so that the setter can later put the selected
// skin on it. The image has no picture until then.
Button* BuildCollectionButton(SceneKit& kit, SceneObject* hud, Image*& skinImage) {
  // Bottom-left, level with Next and clear of the banner strip.
  Button* button = kit.PillButton(hud, "BtnCollectionOpen", {0, 0}, {180, 170}, {140, 230}, palette::kPaper, {});
  SceneObject* icon = kit.Node(&button->Owner(), "SkinIcon", {0.5f, 0.5f}, {116, 116}, {0, 0});
  skinImage = icon->AddComponent<Image>();
  skinImage->preserveAspect = true;
  // The icon lies over the button, so it must let presses through to it.
  skinImage->SetRaycastTarget(false);
  return button;
}

// Builds the popup without a picture: SetSkinImage supplies the won skin's gift picture before it
// is of use to the player.
SkinGetPanel* BuildGetPanel(SceneKit& kit, bool japanese) {
  SceneObject* root = kit.Root("SkinGetPanel", CanvasKind::Overlay, SortOrder{kGetPanelSortOrder});
  // The dim layer takes every press, so nothing behind the panel can be drawn on or tapped.
  kit.Panel(kit.Stretched(root, "Dim"), Color{0.17f, 0.17f, 0.23f, 0.55f}, {.raycast = Raycast::On});
  SceneObject* card = kit.Node(root, "Card", {0.5f, 0.5f}, {780, 980}, {0, 0});
  kit.Panel(kit.Node(card, "Shadow", {0.5f, 0.5f}, {780, 980}, {0, -14}), palette::kShadow, {.cornerRadius = 56});
  kit.Panel(kit.Stretched(card, "Paper"), palette::kPaper, {.cornerRadius = 56});
  kit.Label(kit.Node(card, "Title", {0.5f, 1}, {680, 110}, {0, -100}), japanese ? "新しいペン！" : "New pen!",
            {.size = 72, .wrap = TextWrap::SingleLine});
  SceneObject* picture = kit.Node(card, "GiftPicture", {0.5f, 0.5f}, {520, 520}, {0, 40});
  Image* gift = picture->AddComponent<Image>();
  gift->preserveAspect = true;
  gift->SetRaycastTarget(false);
  Button* get = kit.PillButton(card, "BtnSkinGet", {0.5f, 0}, {420, 150}, {0, 140}, palette::kNext,
                               {japanese ? "ゲット" : "Get"});

  auto* panel = root->AddComponent<SkinGetPanel>();
  // SkinGetPanel::Start subscribes to this button to close the panel. The dim layer blocks
  // everything behind, so a panel without it would leave the player stuck.
  panel->_getBtn = get;
  panel->_skinImage = gift;
  root->SetActive(false);
  return panel;
}

}  // namespace

// The button is built before the setter, which draws on its icon, and the collection screen comes
// last because it needs both.
PenSkinScene BuildPenSkinScene(SceneKit& kit, SceneObject* hud, Image* penCursor, bool japanese) {
  PenSkinScene scene;
  Image* buttonSkin = nullptr;
  scene.collectionButton = BuildCollectionButton(kit, hud, buttonSkin);
  scene.getPanel = BuildGetPanel(kit, japanese);

  auto* setter = kit.engine.CreateObject("SkinImageSetter")->AddComponent<SkinImageSetter>();
  // SkinImageSetter::Awake reads this list and then draws the selected skin, so the list and both
  // images must be set before it runs.
  setter->_skinSets = LoadPenSkins(kit.assetDir);
  setter->_targetSkin = penCursor;
  // The same picture as on the pen cursor goes here, so button and cursor change together.
  setter->_collectionSkinBtnImage = buttonSkin;
  scene.setter = setter;
  scene.collection = BuildCollectionScene(kit, setter, scene.collectionButton, japanese).list;
  return scene;
}

}  // namespace dm
