// Line renderer points and drawing.
#include "platform/ui/line_renderer.h"

#include <algorithm>

#include "platform/render/render_context.h"

namespace dm {

void LineRenderer::SetPositionCount(int count) {
  count = std::max(0, count);
  const Vector3 fill = _points.empty() ? Vector3{} : _points.back();
  _points.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) return;
  _points[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return _points[static_cast<size_t>(index)];
}

void LineRenderer::Draw(RenderContext& rc, const Rect&) {
  if (_points.empty()) return;
  // Points are world positions: bring them into this object's frame, where the context draws.
  const Matrix2D toLocal = Transform().WorldToLocal();
  _scratch.clear();
  for (const Vector3& p : _points) {
    const Vector2 l = toLocal.Apply(p.XY());
    _scratch.push_back({l.x, l.y});
  }
  if (loop && _scratch.size() > 2) _scratch.push_back(_scratch.front());
  // A width in world units is a width in local units scaled by the world→local factor.
  const float localWidth = width * std::sqrt(std::fabs(toLocal.Determinant()));
  const Color tint = DrawColor();
  if (_scratch.size() == 1) {
    if (roundCaps) rc.FillCircle(_scratch[0], localWidth * 0.5f, startColor * tint);
    return;
  }
  rc.DrawPolyline(_scratch, localWidth, startColor * tint, endColor * tint, roundCaps);
}

}  // namespace dm
