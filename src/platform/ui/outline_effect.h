// An outline around the Text or Image on the same object: four copies offset by the distance,
// drawn beneath in the outline colour. (The render layer's Outline value holds the settings.)
#pragma once

#include "platform/component.h"
#include "platform/render/render_context.h"

namespace dm {

class OutlineEffect : public Component {
 public:
  OutlineEffect() = default;
  explicit OutlineEffect(Outline settings) : outline(settings) {}
  Outline outline{Color{0, 0, 0, 0.5f}, Vec2{2, -2}};
};

// The enabled outline on `object`, or nullptr.
const Outline* OutlineOf(const SceneObject& object);

}  // namespace dm
