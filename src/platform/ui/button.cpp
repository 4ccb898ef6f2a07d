// Button clicks and state tints.
#include "platform/ui/button.h"

#include "platform/engine.h"

namespace dm {

// Turns pointer events into clicks and a state tint. The pointer handlers update the pressed and
// inside flags and reapply the tint, while a click goes through Press, which drops it unless the
// button is interactable and active.
void ButtonClickedEvent::Invoke() const {
  const auto listeners = _listeners;  // a listener may add or remove listeners
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
  _subject.OnNext(Unit{});
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = _target.Get()) return g;
  return OwnerPtr() ? Owner().GetComponent<Graphic>() : nullptr;
}

void Button::SetInteractable(bool interactable) {
  _interactable = interactable;
  // Drops a held press, so making the button interactable again does not bring back the pressed
  // tint.
  if (!interactable) _pressed = false;
  ApplyTint();
}

void Button::ApplyTint() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  if (!_interactable) {
    g->SetTint(disabledColor);
  } else if (_pressed && _inside) {
    // Exit leaves _pressed set, so sliding off a held button shows the normal colour and sliding
    // back shows the pressed one.
    g->SetTint(pressedColor);
  } else {
    g->SetTint(normalColor);
  }
}

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  _inside = true;
  ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
  _pressed = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::OnPointerEnter(PointerEventData&) {
  _inside = true;
  ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
  _inside = false;
  ApplyTint();
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
  _pressed = false;
  ApplyTint();
}

}  // namespace dm
