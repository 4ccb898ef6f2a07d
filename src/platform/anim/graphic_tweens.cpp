// Colour tween factories.
#include "platform/anim/graphic_tweens.h"

namespace dm {

// Wraps a graphic's colour getter and setter in value tweens tied to its Life(); the fade rereads
// the current colour at each write, so red, green and blue changes made meanwhile are kept.
Tween DoColor(Graphic& graphic, Color target, float duration) {
  Graphic* g = &graphic;
  return MakeValueTween<Color>([g] { return g->GetColor(); }, [g](const Color& c) { g->SetColor(c); }, target,
                               duration, graphic.Life(), g);
}

Tween DoFade(Graphic& graphic, float alpha, float duration) {
  Graphic* g = &graphic;
  return MakeValueTween<float>([g] { return g->GetColor().a; },
                               [g](const float& a) { g->SetColor(g->GetColor().WithAlpha(a)); }, alpha, duration,
                               graphic.Life(), g);
}

}  // namespace dm
