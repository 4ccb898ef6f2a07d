// The band of shadow along the fold of a turning page: clear at one edge, darkest (`strength`) at
// the other, with a smooth step between. Drawn as a gradient fill, so the rotated, stretched band
// costs a per-pixel colour step rather than sampling a stretched picture.
#pragma once

#include <array>

#include "platform/render/render_context.h"
#include "platform/ui/graphic.h"

namespace dm {

class FoldShadowBand : public Graphic {
 public:
  // Colour stops of the smooth step; enough that the steps between them cannot be seen.
  static constexpr int kStops = 9;

  float strength = 0.5f;
  bool darkOnTheRight = true;

  void Draw(RenderContext& rc, const Rect& rect) override;

  // The gradient for the current settings and colour (for the drawing and its tests).
  std::array<GradientStop, kStops> Stops() const;
};

}  // namespace dm
