// Pointer to texel mapping shared by the eraser and the free painter.
#include "stage/texel_position.h"

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"

namespace dm {

Vector3 TexelPositionOfPointer(const Canvas* canvas) {
  if (!canvas) return {};
  const RectTransform& rect = canvas->Transform();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Input::PointerPosition(), canvas, local)) {
    return {};
  }
  const Vector2 size = rect.Size();
  const int cw = static_cast<int>(std::trunc(size.x));
  const int ch = static_cast<int>(std::trunc(size.y));
  return {std::trunc(local.x) + static_cast<float>(cw / 2), std::trunc(local.y) + static_cast<float>(ch / 2), 0};
}

}  // namespace dm
