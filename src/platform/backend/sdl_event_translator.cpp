// SDL event translation: one pointer from mouse or the first finger, pause on minimise/focus loss, Esc as back.
#include "platform/backend/sdl_event_translator.h"

#include <SDL2/SDL.h>

namespace dm {

void SdlEventTranslator::PauseChange(bool minimised, bool focused, std::deque<BackendEvent>& out) {
  const bool was = Paused();
  _minimised = minimised;
  _focused = focused;
  if (Paused() == was) return;
  if (Paused() && _owner != Owner::None) {
    _owner = Owner::None;
    out.push_back(BackendEvent::Pointer(PointerInput::Phase::Up, _last, false));
  }
  out.push_back(BackendEvent::Pause(Paused()));
}

void SdlEventTranslator::Translate(const SDL_Event& e, std::deque<BackendEvent>& out) {
  switch (e.type) {
    case SDL_QUIT:
      out.push_back(BackendEvent::QuitEvent());
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.push_back(BackendEvent::QuitEvent()); return;
        // Not HIDDEN/SHOWN: X11 sends a HIDDEN, SHOWN pair while mapping a new window.
        case SDL_WINDOWEVENT_MINIMIZED: PauseChange(true, _focused, out); return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: PauseChange(false, _focused, out); return;
        case SDL_WINDOWEVENT_FOCUS_LOST: PauseChange(_minimised, false, out); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: PauseChange(_minimised, true, out); return;
        default: return;
      }
    case SDL_KEYDOWN:
      // A held key repeats; one press is one step back.
      if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
        out.push_back(BackendEvent::BackEvent());
      return;
    case SDL_APP_WILLENTERBACKGROUND: PauseChange(true, _focused, out); return;
    case SDL_APP_DIDENTERFOREGROUND: PauseChange(false, _focused, out); return;
    default:
      if (auto pointer = Pointer(e)) {
        _last = pointer->pointer.position;
        out.push_back(*pointer);
      }
      return;
  }
}

std::optional<BackendEvent> SdlEventTranslator::Pointer(const SDL_Event& e) {
  using Phase = PointerInput::Phase;
  switch (e.type) {
    // Mouse events that SDL synthesises from touches are skipped: the finger events carry them. A
    // press on a letterbox bar is no press at all (its release neither); a press that began in the
    // game follows the pointer onto the bars and ends there.
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _owner != Owner::None)
        return std::nullopt;
      const Vector2 at = _layout.FromWindowPoint(float(e.button.x), float(e.button.y));
      if (!_layout.Contains(at)) return std::nullopt;
      _owner = Owner::Mouse;
      return BackendEvent::Pointer(Phase::Down, at, true);
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _owner != Owner::Mouse)
        return std::nullopt;
      _owner = Owner::None;
      return BackendEvent::Pointer(Phase::Up, _layout.FromWindowPoint(float(e.button.x), float(e.button.y)), false);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || _owner == Owner::Finger) return std::nullopt;
      return BackendEvent::Pointer(Phase::Moved, _layout.FromWindowPoint(float(e.motion.x), float(e.motion.y)),
                                   _owner == Owner::Mouse);

    // Only the first finger down is the pointer; others are ignored until it lifts.
    case SDL_FINGERDOWN: {
      if (_owner != Owner::None) return std::nullopt;
      const Vector2 at = _layout.FromNormalized(e.tfinger.x, e.tfinger.y);
      if (!_layout.Contains(at)) return std::nullopt;
      _owner = Owner::Finger;
      _finger = e.tfinger.fingerId;
      return BackendEvent::Pointer(Phase::Down, at, true);
    }
    case SDL_FINGERMOTION:
      if (_owner != Owner::Finger || e.tfinger.fingerId != _finger) return std::nullopt;
      return BackendEvent::Pointer(Phase::Moved, _layout.FromNormalized(e.tfinger.x, e.tfinger.y), true);
    case SDL_FINGERUP:
      if (_owner != Owner::Finger || e.tfinger.fingerId != _finger) return std::nullopt;
      _owner = Owner::None;
      return BackendEvent::Pointer(Phase::Up, _layout.FromNormalized(e.tfinger.x, e.tfinger.y), false);

    default:
      return std::nullopt;
  }
}

}  // namespace dm
