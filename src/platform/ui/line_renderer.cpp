// Line renderer points and drawing.
#include "platform/ui/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_context.h"

namespace dm {

void LineRenderer::SetPositionCount(int count) {
  count = std::max(0, count);
  // Growing appends copies of the last point, which the kept pixels can take as they are.
  if (static_cast<size_t>(count) < _points.size()) _layer.Invalidate();
  const Vector3 fill = _points.empty() ? Vector3{} : _points.back();
  _points.resize(static_cast<size_t>(count), fill);
  _world.resize(static_cast<size_t>(count), fill.XY());
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) return;
  const size_t i = static_cast<size_t>(index);
  if (!(_world[i] == position.XY())) _layer.Invalidate();
  _points[i] = position;
  _world[i] = position.XY();
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return _points[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) {
  _layer.Invalidate();
  _points = positions;
  _world.clear();
  for (const Vector3& p : positions) _world.push_back(p.XY());
}

void LineRenderer::AddPosition(Vector3 position) {
  _points.push_back(position);
  _world.push_back(position.XY());
}

void LineRenderer::OnDisable() {
  Graphic::OnDisable();
  _layer.Release();
}

void LineRenderer::Draw(RenderContext& rc, const Rect&) {
  if (_points.empty()) return;
  const Matrix2D toLocal = Transform().WorldToLocal();
  const Color tint = DrawColor();
  const Color start = startColor * tint;
  const Color end = endColor * tint;
  const bool closed = loop && _points.size() > 2;
  if (start == end && !closed) {
    // Drawn in world units under the world → local transform, so the kept pixels stay valid
    // while neither the points nor the view change.
    ScopedTransform world(rc, toLocal);
    rc.DrawPolylineLayer(_layer, _world, width, start, roundCaps);
    return;
  }
  // Points are world positions: bring them into this object's frame, where the context draws.
  _scratch.clear();
  for (const Vector3& p : _points) _scratch.push_back(toLocal.Apply(p.XY()));
  if (closed) _scratch.push_back(_scratch.front());
  // A width in world units is a width in local units scaled by the world→local factor.
  const float localWidth = width * std::sqrt(std::fabs(toLocal.Determinant()));
  if (_scratch.size() == 1) {
    if (roundCaps) rc.FillCircle(_scratch[0], localWidth * 0.5f, start);
    return;
  }
  rc.DrawPolyline(_scratch, localWidth, start, end, roundCaps);
}

}  // namespace dm
