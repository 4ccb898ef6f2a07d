/*
 * Turns the current strength, side and draw colour into a gradient of nine evenly spaced stops and
 * fills the band's rectangle with it.
 */
#include "book/fold_shadow_band.h"

#include <algorithm>

namespace dm {

namespace {

const Color kShadowColour{0.18f, 0.14f, 0.10f, 1.0f};

float SmoothStep(float u) { return u * u * (3 - 2 * u); }

}  // namespace

std::array<GradientStop, FoldShadowBand::kStops> FoldShadowBand::Stops() const {
  std::array<GradientStop, kStops> stops{};
  const Color tint = DrawColor();
  const float darkest = std::clamp(strength, 0.0f, 1.0f);
  for (int i = 0; i < kStops; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(kStops - 1);
    const float ramp = darkOnTheRight ? u : 1 - u;
    Color c = kShadowColour * tint;
    // Alpha alone varies along the band: with strength 0.5 and an opaque tint, the middle stop
    // gets 0.5 * 0.5 = 0.25.
    c.a = tint.a * darkest * SmoothStep(ramp);
    stops[i] = {u, c};
  }
  return stops;
}

void FoldShadowBand::Draw(RenderContext& rc, const Rect& rect) {
  // Written as a negation so that a NaN strength is turned away too.
  if (!(strength > 0.0f) || DrawColor().a <= 0.0f) return;
  const std::array<GradientStop, kStops> stops = Stops();
  rc.FillHorizontalGradient(rect, stops);
}

}  // namespace dm
