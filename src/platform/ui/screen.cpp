// Screen size and pointer state storage.
#include "platform/ui/screen.h"

#include <algorithm>

namespace dm {

void Screen::SetSize(int width, int height) {
  // Clamping precedes the comparison, so repeated zero sizes count as no change and leave the
  // version alone.
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == s_width && height == s_height) return;
  s_width = width;
  s_height = height;
  ++s_version;
}

void Input::SetPointer(Vector2 position, bool pressed) {
  s_position = position;
  s_pressed = pressed;
}

void Input::Reset() {
  s_position = {};
  s_pressed = false;
  // The frame flags require a non-negative mark, so -1 matches no frame.
  s_downFrame = -1;
  s_upFrame = -1;
}

}  // namespace dm
