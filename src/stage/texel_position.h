// Where the pointer is in the pixels of a canvas-sized texture (origin at the canvas's lower-left).
#pragma once

#include "platform/math.h"

namespace dm {

class Canvas;

// Maps the pointer's screen position into `canvas`'s rectangle and shifts it by half the rectangle's
// size, truncating toward zero; (0, 0, 0) when there is no canvas or the point cannot be mapped.
Vector3 TexelPositionOfPointer(const Canvas* canvas);

}  // namespace dm
