// Colour tweens for graphics (images, text, raw images, lines).
#pragma once

#include "platform/ui/graphic.h"
#include "platform/anim/tween.h"

namespace dm {

inline Color TweenLerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Tween DoColor(Graphic& graphic, Color target, float duration);
// Only the alpha.
Tween DoFade(Graphic& graphic, float alpha, float duration);

}  // namespace dm
