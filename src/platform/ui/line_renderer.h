// A line through points given in world units of its canvas, drawn in its place in the canvas's
// drawing order, its colour running from the start colour to the end colour.
#pragma once

#include <vector>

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
  void SetPositions(const std::vector<Vector3>& positions) { _points = positions; }
  const std::vector<Vector3>& Positions() const { return _points; }
  void AddPosition(Vector3 position) { _points.push_back(position); }

  void Draw(RenderContext& rc, const Rect& rect) override;

 private:
  std::vector<Vector3> _points;
  std::vector<Vector2> _scratch;
};

}  // namespace dm
