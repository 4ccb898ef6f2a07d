// Where the fixed-aspect framebuffer sits in a window of any size, and how pointer points map onto it.
#pragma once

#include "platform/render/geometry.h"

namespace dm {

struct ViewportLayout {
  int windowWidth = 1, windowHeight = 1;      // window size in points (what mouse events use)
  int drawableWidth = 1, drawableHeight = 1;  // the same window in real pixels (HiDPI)
  int framebufferWidth = 1, framebufferHeight = 1;
  int offsetX = 0, offsetY = 0;               // framebuffer's top-left corner in the drawable

  // The largest framebuffer of the given width/height aspect that fits the drawable, centred;
  // the rest of the window is letterbox (bars left and right, or top and bottom).
  static ViewportLayout Compute(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                                float aspect);

  // A window point (top-left origin, points) to framebuffer pixels (lower-left origin). The
  // result is the centre of the pixel under the point for integer mouse coordinates.
  Vector2 FromWindowPoint(float x, float y) const;
  // A touch position given as 0–1 fractions of the window (top-left origin).
  Vector2 FromNormalized(float nx, float ny) const;
};

}  // namespace dm
