// Building the offline warning over the stage screen, clear of the picture and the buttons, so play goes on.
#include "shell/offline_warning_scene.h"

#include "platform/ui/image.h"
#include "scenes/scene_kit.h"
#include "shell/network_checker.h"

namespace dm {
namespace {

// Over the banner strip (31000), whose place it takes while there is no connection; under the
// full-screen ads (32000).
constexpr int kWarningSortOrder = 31500;
constexpr Vector2 kPanelSize{1080, 140};  // the banner strip's place, edge to edge

}  // namespace

NetworkChecker* BuildOfflineWarning(SceneKit& kit, bool japanese) {
  SceneObject* root = kit.Root("NetworkChecker", CanvasKind::Overlay, SortOrder{kWarningSortOrder});
  // Along the bottom, under Next, where the banner would stand: with no connection none can load,
  // and the stage's caption at the top stays readable.
  SceneObject* panel = kit.Node(root, "OfflineWarning", {0.5f, 0}, kPanelSize, {0, kPanelSize.y / 2});
  // It takes the taps on it, so none reaches a banner left beneath.
  kit.Panel(kit.Stretched(panel, "Back"), palette::kInk, {.raycast = Raycast::On});
  kit.Picture(kit.Node(panel, "Icon", {0, 0.5f}, {84, 84}, {110, 0}), "ui/crosspromo/offline.svg");
  const float textWidth = kPanelSize.x - 240;
  kit.Label(kit.Node(panel, "Title", {0, 0.5f}, {textWidth, 52}, {190 + textWidth / 2, 24}),
            japanese ? "オフラインです" : "You're offline",
            {.size = 42, .color = palette::kPaper, .alignment = TextAnchor::MiddleLeft, .wrap = TextWrap::SingleLine});
  kit.Label(kit.Node(panel, "Detail", {0, 0.5f}, {textWidth, 42}, {190 + textWidth / 2, -28}),
            japanese ? "インターネットに接続してください" : "Connect to the internet for ads and updates",
            {.size = 30,
             .color = palette::kPaper,
             .weight = FontWeight::Regular,
             .alignment = TextAnchor::MiddleLeft,
             .wrap = TextWrap::SingleLine,
             .minSize = 22});
  panel->SetActive(false);
  auto* checker = root->AddComponent<NetworkChecker>();
  checker->_worningPanel = panel;
  return checker;
}

}  // namespace dm
