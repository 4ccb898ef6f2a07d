// Turns SDL's mouse, touch and window events into the engine's single pointer and app events.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/backend/backend_event.h"
#include "platform/backend/viewport_layout.h"

union SDL_Event;

namespace dm {

class SdlEventTranslator {
 public:
  void SetLayout(const ViewportLayout& layout) { _layout = layout; }
  const ViewportLayout& Layout() const { return _layout; }

  // Appends the engine events for one SDL event (usually none or one). Window size changes
  // are not handled here (the backend re-lays out and reports Resized itself).
  void Translate(const SDL_Event& event, std::deque<BackendEvent>& out);

  bool Paused() const { return _minimised || !_focused; }

 private:
  enum class Owner { None, Mouse, Finger };

  std::optional<BackendEvent> Pointer(const SDL_Event& event);
  // A pause that interrupts a press first releases it, so no stroke is left hanging.
  void PauseChange(bool minimised, bool focused, std::deque<BackendEvent>& out);

  ViewportLayout _layout;
  Owner _owner = Owner::None;  // who holds the pointer down: the mouse or one finger
  std::int64_t _finger = 0;
  Vector2 _last;
  bool _minimised = false;
  bool _focused = true;
};

}  // namespace dm
