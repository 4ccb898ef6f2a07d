// The coin counter pill and the diamond animator of the stage screen.
#include "scenes/coin_hud.h"

#include "platform/ui/outline_effect.h"
#include "platform/ui/text.h"
#include "rewards/diamond_animator.h"
#include "scenes/scene_kit.h"

namespace dm {
namespace {

constexpr const char* kDiamondAsset = "ui/diamond.svg";

}  // namespace

CoinHud BuildCoinHud(SceneKit& kit, SceneObject* hud, unsigned seed) {
  CoinHud built;
  // Level with the day label and the hint button, clear of both.
  SceneObject* counter = kit.Node(hud, "CoinCounter", {0, 1}, {270, 112}, {175, -140});
  // The face draws its own shadow, only the band that shows below it.
  SceneObject* face = kit.Stretched(counter, "Face");
  kit.Panel(face, palette::kPaper, {.cornerRadius = 56});
  face->AddComponent<ShadowEffect>(palette::kShadow, Vector2{0, -8});
  SceneObject* icon = kit.Node(counter, "CoinIcon", {0, 0.5f}, {80, 80}, {62, 0});
  kit.Picture(icon, kDiamondAsset);
  // Up to nine digits shrink to fit beside the diamond.
  SceneObject* label = kit.Node(counter, "TotalCoinText", {0, 0.5f}, {150, 90}, {180, 0});
  built.totalCoinText = kit.Label(label, "0", {.size = 54, .wrap = TextWrap::SingleLine, .minSize = 24});

  // The template the flying diamonds are copied from; it stays hidden itself.
  SceneObject* from = kit.Node(hud, "DiamondFrom", {0.5f, 0}, {72, 72}, {0, 330});
  kit.Picture(from, kDiamondAsset);
  from->SetActive(false);

  auto* diamonds = kit.Node(hud, "DiamondAnimator", {0.5f, 0.5f}, {10, 10}, {0, 0})->AddComponent<DiamondAnimator>();
  diamonds->From = &from->Transform();
  diamonds->Target = &icon->Transform();
  diamonds->seed = seed;
  built.diamonds = diamonds;
  return built;
}

}  // namespace dm
