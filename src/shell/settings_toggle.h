// The settings panel's animated on/off switch: a tinted background and a knob that slides to the
// side of the current state.
#pragma once

#include "platform/anim/tween.h"
#include "platform/callback_list.h"
#include "platform/component.h"
#include "platform/render/geometry.h"
#include "platform/ui/image.h"

namespace dm {

class ToggleMobileUI : public Component {
 public:
  // Set up by the scene.
  Ref<Image> backgroundImage;
  Ref<RectTransform> handle;
  bool onAwake = false;

  // The switch state: true is on.
  bool Value = false;
  // The knob's x offset from the centre: +handlePosX when on, -handlePosX when off. Taken from the
  // knob's place in the scene when the switch starts.
  float handlePosX = 0;
  // The animation that is running or ran last.
  Sequence sequence;

  static inline const Color OFF_BG_COLOR{0.92f, 0.92f, 0.92f, 1.0f};
  static inline const Color ON_BG_COLOR{0.2f, 0.84f, 0.3f, 1.0f};
  static constexpr float SWITCH_DURATION = 0.36f;

  // Called with the new state after a tap.
  CallbackList<bool> OnValueChanged;

  bool isStarted = false;

  void Start() override;
  std::string TypeName() const override { return "ToggleMobileUI"; }

  // Sets the state without an animation and without a callback; before the start, the start itself
  // shows it.
  void SetValue(bool value);
  // The tap handler: flips the state, animates, and reports the change.
  void SwitchToggle();
  // Brings the visuals to the current state over `duration` seconds (0 snaps). A running animation
  // is completed first, so two never run together on one switch.
  void UpdateToggle(float duration);
};

}  // namespace dm
