// The framebuffer's size in pixels and the pointer's input state, readable by any component.
//
// Screen coordinates are pixels with the origin at the LOWER-left corner of the window (y up).
// The window backend or the headless harness sets the size; the event system keeps the pointer
// state current while it dispatches input (mouse and touch are one and the same pointer).
#pragma once

#include "platform/math.h"

namespace dm {

class Screen {
 public:
  // The size before any backend sets one: the reference portrait layout.
  static constexpr int kStartWidth = 1080;
  static constexpr int kStartHeight = 1920;

  static int Width() { return s_width; }
  static int Height() { return s_height; }
  static Vector2 Size() { return {static_cast<float>(s_width), static_cast<float>(s_height)}; }
  // Sizes below 1 become 1. Bumps Version() when the size changes, so canvases re-fit.
  static void SetSize(int width, int height);
  static unsigned Version() { return s_version; }

 private:
  static inline int s_width = kStartWidth;
  static inline int s_height = kStartHeight;
  static inline unsigned s_version = 1;
};

// The one pointer as the event system last saw it. Read it from components (cursors that follow
// the pointer, the page-turn book). Frame flags cover the input step of the current frame.
class Input {
 public:
  static Vector2 PointerPosition() { return s_position; }
  static bool PointerPressed() { return s_pressed; }
  static bool PointerDownThisFrame() { return s_downFrame >= 0 && s_downFrame == s_frame; }
  static bool PointerUpThisFrame() { return s_upFrame >= 0 && s_upFrame == s_frame; }

  // Called by the event system only.
  static void SetFrame(long long frame) { s_frame = frame; }
  static void SetPointer(Vector2 position, bool pressed);
  static void MarkDown() { s_downFrame = s_frame; }
  static void MarkUp() { s_upFrame = s_frame; }
  static void Reset();

 private:
  static inline Vector2 s_position{};
  static inline bool s_pressed = false;
  static inline long long s_frame = 0;
  static inline long long s_downFrame = -1;
  static inline long long s_upFrame = -1;
};

}  // namespace dm
