// The present bar's objects: row, parts, their pulse animations and colours.
#include "present/present_bar_builder.h"

#include <string>

#include "platform/anim/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "present/present_progress.h"
#include "scenes/scene_kit.h"

namespace dm {
namespace {

constexpr int kStageParts = 4;  // plus the present part: five parts
constexpr float kBarY = 428;  // between the picture card (from 488 up) and the eraser caption
constexpr Vector2 kPartSize{96, 28};
constexpr float kPresentSize = 84;
// A shade deeper than the HUD's track colour, so parts still ahead read against the background.
const Color kPartAhead = Color::FromHex(0xEFC9BC);

// A looping pulse whose pace is the part's "Speed" parameter (0 holds it at rest).
void AddPulse(SceneObject* part, float peak) {
  auto* animator = part->AddComponent<Animator>();
  AnimatorState pulse("Pulse", 0.9f);
  pulse.speedParameter = PresentProgress::SPEED_PARAMETER;
  pulse.tracks.push_back({"", AnimatedProperty::LocalScale, {{0, 1}, {0.45f, peak}, {0.9f, 1}}});
  animator->AddState(pulse);
}

}  // namespace

PresentProgress* BuildPresentBar(SceneKit& kit, SceneObject* hud) {
  SceneObject* bar = kit.Node(hud, "PresentProgress", {0.5f, 0}, {640, kPresentSize + 16}, {0, kBarY});
  auto* row = bar->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 14;
  row->childAlignment = ChildAlignment::MiddleCenter;

  auto* progress = bar->AddComponent<PresentProgress>();
  progress->_colorComplete = palette::kNext;
  progress->_colorCurrent = palette::kHint;
  progress->_colorNotComplete = kPartAhead;
  for (int i = 0; i < kStageParts; ++i) {
    SceneObject* part = kit.Node(bar, "PresentPart" + std::to_string(i), {0.5f, 0.5f}, kPartSize, {0, 0});
    progress->_progressParts.emplace_back(kit.Panel(part, progress->_colorNotComplete, {.cornerRadius = kPartSize.y / 2}));
    AddPulse(part, 1.15f);
  }
  SceneObject* present = kit.Node(bar, "PresentPartGift", {0.5f, 0.5f}, {kPresentSize, kPresentSize}, {0, 0});
  progress->_progressParts.emplace_back(kit.Panel(present, progress->_colorNotComplete, {.cornerRadius = kPresentSize / 2}));
  kit.Picture(kit.Node(present, "GiftIcon", {0.5f, 0.5f}, {60, 60}, {0, 2}), "skins/present_gift.svg");
  AddPulse(present, 1.12f);
  return progress;
}

}  // namespace dm
