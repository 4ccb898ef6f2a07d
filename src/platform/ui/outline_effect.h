// An outline around the Text or Image on the same object: four copies offset by the distance,
// drawn beneath in the outline colour (the render layer's Outline value holds the settings), and a
// drop shadow: one copy.
#pragma once

#include "platform/component.h"
#include "platform/render/render_context.h"

namespace dm {

class OutlineEffect : public Component {
 public:
  OutlineEffect() = default;
  explicit OutlineEffect(Outline settings) : outline(settings) {}
  Outline outline{Color{0, 0, 0, 0.5f}, Vector2{2, -2}};
};

// A drop shadow beneath the Image on the same object: one copy offset by the distance.
class ShadowEffect : public Component {
 public:
  ShadowEffect() = default;
  ShadowEffect(Color color_, Vector2 distance_) : color(color_), distance(distance_) {}
  Color color{0, 0, 0, 0.12f};
  Vector2 distance{0, -6};
};

// The enabled outline or shadow on `object`, or nullptr.
const Outline* OutlineOf(const SceneObject& object);
const ShadowEffect* ShadowOf(const SceneObject& object);

}  // namespace dm
