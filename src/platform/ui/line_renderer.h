// A line through points given in world units of its canvas, drawn in its place in the canvas's
// drawing order, its colour running from the start colour to the end colour.
//
// A line of one colour keeps its pixels between frames (PolylineLayer): appending points draws
// only the new pieces, so a long stroke costs no more per frame than a short one. Any other change
// (an edited or removed point, a new view transform, width or caps) redraws it from the start.
// A line whose colour runs from one colour to another, or a closed loop, is redrawn every frame.
#pragma once

#include <vector>

#include "platform/render/polyline_layer.h"
#include "platform/ui/graphic.h"

namespace dm {

class LineRenderer : public Graphic {
 public:
  LineRenderer() { SetRaycastTarget(false); }

  Color startColor = Color::Black();
  Color endColor = Color::Black();
  float width = 12;  // world units
  bool roundCaps = true;
  bool loop = false;

  int PositionCount() const { return static_cast<int>(_points.size()); }
  // Grows with copies of the last point (or the origin), or drops points from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& positions);
  const std::vector<Vector3>& Positions() const { return _points; }
  void AddPosition(Vector3 position);

  void Draw(RenderContext& rc, const Rect& rect) override;
  void OnDisable() override;

  // The kept pixels of a one-colour line (tests and benchmarks read its counters).
  const PolylineLayer& Layer() const { return _layer; }

 private:
  std::vector<Vector3> _points;
  std::vector<Vector2> _world;    // x, y of _points: what the layer draws
  std::vector<Vector2> _scratch;  // local points of a line redrawn every frame
  PolylineLayer _layer;
};

}  // namespace dm
