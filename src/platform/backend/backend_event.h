// Plain events a backend delivers to the engine: the one pointer, pause/resume, resize, back and quit.
#pragma once

#include "platform/render/geometry.h"

namespace dm {

// Mouse and touch merged into ONE pointer. Positions are framebuffer pixels with the origin at
// the LOWER-left corner (y up); a pointer over the letterbox bars lies outside 0…width/height.
struct PointerInput {
  enum class Phase { Down, Moved, Up };
  Phase phase = Phase::Moved;
  Vector2 position;
  bool pressed = false;  // whether the pointer is held down after this event
};

struct BackendEvent {
  // Back: Esc (or a device's back key) asks to close the topmost panel; it never quits by itself.
  enum class Kind { Pointer, ApplicationPause, Resized, Back, Quit };
  Kind kind = Kind::Pointer;
  PointerInput pointer;  // Kind::Pointer
  bool paused = false;   // Kind::ApplicationPause: true on minimise / focus loss, false on return
  int width = 0;         // Kind::Resized: the framebuffer's new size in pixels
  int height = 0;

  static BackendEvent Pointer(PointerInput::Phase phase, Vector2 position, bool pressed) {
    BackendEvent e;
    e.kind = Kind::Pointer;
    e.pointer = {phase, position, pressed};
    return e;
  }
  static BackendEvent Pause(bool paused) {
    BackendEvent e;
    e.kind = Kind::ApplicationPause;
    e.paused = paused;
    return e;
  }
  static BackendEvent Resize(int width, int height) {
    BackendEvent e;
    e.kind = Kind::Resized;
    e.width = width;
    e.height = height;
    return e;
  }
  static BackendEvent BackEvent() {
    BackendEvent e;
    e.kind = Kind::Back;
    return e;
  }
  static BackendEvent QuitEvent() {
    BackendEvent e;
    e.kind = Kind::Quit;
    return e;
  }
};

}  // namespace dm
