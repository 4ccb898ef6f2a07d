// The animated switch of the settings panel.
#include "shell/settings_toggle.h"

#include <cmath>

#include "platform/anim/graphic_tweens.h"

namespace dm {

void ToggleMobileUI::Start() {
  if (handle) handlePosX = std::fabs(handle->AnchoredPosition().x);
  isStarted = true;
  UpdateToggle(0);
}

void ToggleMobileUI::SetValue(bool value) {
  Value = value;
  if (isStarted) UpdateToggle(0);
}

void ToggleMobileUI::SwitchToggle() {
  Value = !Value;
  UpdateToggle(SWITCH_DURATION);
  OnValueChanged(Value);
}

void ToggleMobileUI::UpdateToggle(float duration) {
  const Color color = Value ? ON_BG_COLOR : OFF_BG_COLOR;
  if (sequence.Valid()) sequence.Complete();
  sequence = Sequence::Create();
  // The knob reaches its side in half the time the colour takes.
  if (backgroundImage) sequence.Append(DoColor(*backgroundImage, color, duration));
  if (handle) sequence.Join(DoAnchorPosX(*handle, Value ? handlePosX : -handlePosX, duration * 0.5f));
}

}  // namespace dm
