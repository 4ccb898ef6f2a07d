// Where the game's 9:16 area sits on a screen of any size, and how pointer points map onto it.
#pragma once

#include "platform/render/geometry.h"

namespace dm {

// The game is laid out for a portrait phone; both backends show exactly this much of any screen.
inline constexpr float kGameAspect = 9.0f / 16.0f;

struct ViewportLayout {
  int windowWidth = 1, windowHeight = 1;      // window size in points (what mouse events use)
  int drawableWidth = 1, drawableHeight = 1;  // the same window in real pixels (HiDPI)
  int framebufferWidth = 1, framebufferHeight = 1;
  int offsetX = 0, offsetY = 0;               // framebuffer's top-left corner in the drawable

  // The largest framebuffer of the given width/height aspect that fits the drawable, centred;
  // the rest of the window is letterbox (bars left and right, or top and bottom).
  static ViewportLayout Compute(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                                float aspect);
  // The one rule of both backends: the game's area on a screen of real pixels (window or --size).
  static ViewportLayout ForScreen(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    return Compute(windowWidth, windowHeight, drawableWidth, drawableHeight, kGameAspect);
  }
  static ViewportLayout ForScreen(int width, int height) { return ForScreen(width, height, width, height); }

  bool HasBars() const { return framebufferWidth != drawableWidth || framebufferHeight != drawableHeight; }

  // Whether a framebuffer position (lower-left origin) lies in the game's area, not on a bar. The
  // edges count as inside: a touch at 0 or 1 of the screen is on the game when there are no bars.
  bool Contains(Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x <= float(framebufferWidth) && p.y <= float(framebufferHeight);
  }

  // A window point (top-left origin, points) to framebuffer pixels (lower-left origin). The
  // result is the centre of the pixel under the point for integer mouse coordinates.
  Vector2 FromWindowPoint(float x, float y) const;
  // A touch position given as 0–1 fractions of the window (top-left origin).
  Vector2 FromNormalized(float nx, float ny) const;
};

}  // namespace dm
