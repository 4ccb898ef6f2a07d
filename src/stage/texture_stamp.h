// Painting stroke segments into CPU textures: the eraser's stamp rule and the free painter's.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/render/texture.h"

namespace dm {

// The eraser's segment, painted from `end` back toward `start` in steps of one pixel (the start
// point itself is not a stamp centre). Each stamp writes blockWidth x blockHeight overlapping blocks
// whose sizes shrink to the distance from the texture's edges; rows or columns at 0 or at the
// texture's size write nothing. All blocks of a stamp share one colour, so the stamp is written as
// the union of its blocks, which leaves exactly the same pixels.
void StampEraserSegment(Texture& texture, Vector3 start, Vector3 end, const Color& color, int blockWidth,
                        int blockHeight);

// The painter's segment: the same stepping with 10 x 10 blocks clipped to the texture.
void StampPainterSegment(Texture& texture, Vector3 start, Vector3 end, const Color& color);

}  // namespace dm
