// Letterbox arithmetic shared by the window and headless backends.
#include "platform/backend/viewport_layout.h"

#include <algorithm>
#include <cmath>

namespace dm {

ViewportLayout ViewportLayout::Compute(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                                       float aspect) {
  ViewportLayout v;
  // At least 1 everywhere, so that neither the ratio below nor the scales in FromWindowPoint
  // divide by zero.
  v.windowWidth = std::max(1, windowWidth);
  v.windowHeight = std::max(1, windowHeight);
  v.drawableWidth = std::max(1, drawableWidth);
  v.drawableHeight = std::max(1, drawableHeight);
  const float a = aspect > 0.0f && std::isfinite(aspect) ? aspect : 9.0f / 16.0f;
  // A drawable wider than the aspect keeps its full height: 1920x1080 at 9:16 gives 607.5, rounded
  // to 608 wide, with offsetX 656.
  if (float(v.drawableWidth) / float(v.drawableHeight) > a) {
    v.framebufferHeight = v.drawableHeight;
    v.framebufferWidth = std::clamp(int(std::lround(v.drawableHeight * a)), 1, v.drawableWidth);
  } else {
    v.framebufferWidth = v.drawableWidth;
    v.framebufferHeight = std::clamp(int(std::lround(v.drawableWidth / a)), 1, v.drawableHeight);
  }
  // Integer division puts an odd leftover pixel in the right or bottom bar.
  v.offsetX = (v.drawableWidth - v.framebufferWidth) / 2;
  v.offsetY = (v.drawableHeight - v.framebufferHeight) / 2;
  return v;
}

Vector2 ViewportLayout::FromWindowPoint(float x, float y) const {
  const float sx = float(drawableWidth) / float(windowWidth);
  const float sy = float(drawableHeight) / float(windowHeight);
  // The half point is added before scaling: x = 10 at scale 2 gives 21, less the offset.
  const float px = (x + 0.5f) * sx - float(offsetX);
  const float pyFromTop = (y + 0.5f) * sy - float(offsetY);
  // Not clamped: a point on a bar lands outside the framebuffer, which Contains detects.
  return {px, float(framebufferHeight) - pyFromTop};
}

// Fractions are already continuous positions, so no half is added here.
Vector2 ViewportLayout::FromNormalized(float nx, float ny) const {
  const float px = nx * float(drawableWidth) - float(offsetX);
  const float pyFromTop = ny * float(drawableHeight) - float(offsetY);
  return {px, float(framebufferHeight) - pyFromTop};
}

}  // namespace dm
