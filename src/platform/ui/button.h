// A button: clicks (pointer up over the pressed button without a drag) while interactable, with a
// pressed/disabled tint on its target graphic.
//
//   button->OnClickAsObservable().Subscribe([] { ... }).AddTo(owner);   // a stream of clicks
//   button->onClick.AddListener([] { ... });                            // run-time listeners
#pragma once

#include <functional>
#include <vector>

#include "platform/reactive.h"
#include "platform/ui/event_data.h"
#include "platform/ui/graphic.h"

namespace dm {

// Listeners run in the order they were added, then the click stream's subscribers.
class ButtonClickedEvent {
 public:
  void AddListener(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }
  void RemoveAllListeners() { _listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(_listeners.size()); }
  void Invoke() const;
  Observable<Unit> AsObservable() const { return _subject.AsObservable(); }

 private:
  std::vector<std::function<void()>> _listeners;
  Subject<Unit> _subject;
};

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerExitHandler,
               public IPointerEnterHandler {
 public:
  ButtonClickedEvent onClick;
  Observable<Unit> OnClickAsObservable() const { return onClick.AsObservable(); }

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable);
  // Whether the button takes clicks now: interactable, active and enabled.
  bool IsInteractable() const { return _interactable && IsActiveAndEnabled(); }

  // The graphic tinted by state; by default the Graphic on the button's own object.
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* graphic) { _target = graphic; }
  Color normalColor = Color::White();
  Color pressedColor{0.80f, 0.80f, 0.82f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // What a click does; scripts and tests may call it directly.
  void Press();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ApplyTint();

  Ref<Graphic> _target;
  bool _interactable = true;
  bool _pressed = false;
  bool _inside = false;
};

}  // namespace dm
