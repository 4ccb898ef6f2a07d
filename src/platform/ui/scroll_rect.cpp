// Scroll view dragging, inertia and bounds.
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

namespace dm {
namespace {

// Compresses an overshoot so that it keeps its sign and approaches viewSize without reaching it.
// With a view of 1000, an overshoot of 100 gives about 52.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the classic smooth-damp step).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step has passed the target, or started on it without leaving upwards. Snapping
  // there, with zero velocity, prevents oscillation.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = dt > 0 ? (output - target) / dt : 0;
  }
  return output;
}

}  // namespace

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { _velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (!content || !IsActiveAndEnabled()) return;
  UpdateBounds();
  Vector2 local;
  // The cursor is measured in the view's frame, not the content's, because the content moves
  // during the drag and would shift its own reference.
  RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), eventData.position, nullptr, local);
  _pointerStartLocalCursor = local;
  _contentStartPosition = content->AnchoredPosition();
  _dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!_dragging || !content || !IsActiveAndEnabled()) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), eventData.position, nullptr, local)) return;
  UpdateBounds();
  const Vector2 pointerDelta = local - _pointerStartLocalCursor;
  Vector2 position = _contentStartPosition + pointerDelta;
  // The bounds describe the content where it is now, so the proposed position is passed as a
  // difference from it. Adding the offset puts the content exactly on the edge; elastic movement
  // then gives back a compressed part. Pulled 100 past the edge of a 1000 view, it ends up about
  // 52 past.
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.Size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.Size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  if (!content) return;
  const Vector2 current = content->AnchoredPosition();
  // A disabled axis keeps its current coordinate, whichever caller proposed the move.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  // Layout can resize the content, so it has to run before the bounds are measured.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
  UpdateBounds();
  const float dt = GetEngine().DeltaTime();
  const Vector2 offset = CalculateOffset({});
  if (!_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
    Vector2 position = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& pos = axis == 0 ? position.x : position.y;
      float& vel = axis == 0 ? _velocity.x : _velocity.y;
      const float off = axis == 0 ? offset.x : offset.y;
      if (movementType == MovementType::Elastic && off != 0) {
        float speed = vel;
        // The offset is the distance back to the edge, so pos + off is the resting position the
        // spring pulls towards.
        pos = SmoothDamp(pos, pos + off, speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        vel = speed;
      } else if (inertia) {
        // The rate is the fraction of speed kept per second, independent of frame rate: 0.25
        // halves the speed in half a second.
        vel *= std::pow(decelerationRate, dt);
        if (std::fabs(vel) < 1) vel = 0;
        pos += vel * dt;
      } else {
        vel = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Checked after both axes have moved, so a glide that would cross an edge stops on it within
      // the same frame.
      position += CalculateOffset(position - content->AnchoredPosition());
    }
    SetContentAnchoredPosition(position);
  }
  if (_dragging && inertia && dt > 0) {
    // Release speed comes from how far the content moved since the last LateUpdate, blended in
    // gradually to even out jerky input. At dt 0.02 each frame takes 20% of the new reading.
    const Vector2 newVelocity = (content->AnchoredPosition() - _prevPosition) / dt;
    const float t = std::min(1.0f, dt * 10);
    _velocity = _velocity + (newVelocity - _velocity) * t;
  }
  _prevViewBounds = _viewBounds;
  _prevContentBounds = _contentBounds;
  // Stored after all movement, as the next frame's velocity is measured from here.
  _prevPosition = content->AnchoredPosition();
}

void ScrollRect::OnDisable() {
  _dragging = false;
  _velocity = {};
}

void ScrollRect::UpdateBounds() {
  const RectTransform& view = ViewRect();
  const RectArea vr = view.Rect();
  _viewBounds = {vr.Min(), vr.Max()};
  if (!content) {
    _contentBounds = {};
    return;
  }
  // Corners go through world space into the view's frame, so scaled or rotated content still
  // yields an axis-aligned box comparable with the view bounds.
  Vector3 corners[4];
  content->GetWorldCorners(corners);
  const Matrix2D toView = view.WorldToLocal();
  Vector2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector2 mx{-mn.x, -mn.y};
  for (const Vector3& c : corners) {
    const Vector2 p = toView.Apply(c.XY());
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  // Content smaller than the view behaves as if it filled the view, around its pivot.
  Vector2 size = mx - mn;
  Vector2 center = (mn + mx) * 0.5f;
  const Vector2 viewSize = _viewBounds.Size();
  const Vector2 pivot = content->Pivot();
  if (size.x < viewSize.x) {
    center.x += (viewSize.x - size.x) * (0.5f - pivot.x);
    size.x = viewSize.x;
  }
  if (size.y < viewSize.y) {
    // With pivot y at 1, content 300 high in a 500 view moves its centre down 100, so the top edge
    // stays put and the box grows downwards.
    center.y += (viewSize.y - size.y) * (0.5f - pivot.y);
    size.y = viewSize.y;
  }
  _contentBounds = {center - size * 0.5f, center + size * 0.5f};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = _contentBounds.min + delta;
  Vector2 mx = _contentBounds.max + delta;
  if (horizontal) {
    const float maxOffset = _viewBounds.max.x - mx.x;
    const float minOffset = _viewBounds.min.x - mn.x;
    // Negative means the content's left edge lies inside the view, leaving a gap there. The small
    // tolerance keeps rounding errors from triggering a correction.
    if (minOffset < -0.001f) {
      offset.x = minOffset;
    } else if (maxOffset > 0.001f) {
      offset.x = maxOffset;
    }
  }
  if (vertical) {
    const float maxOffset = _viewBounds.max.y - mx.y;
    const float minOffset = _viewBounds.min.y - mn.y;
    // Vertically the top gap is tested first, so it wins over one at the bottom.
    if (maxOffset > 0.001f) {
      offset.y = maxOffset;
    } else if (minOffset < -0.001f) {
      offset.y = minOffset;
    }
  }
  return offset;
}

float ScrollRect::VerticalNormalizedPosition() {
  UpdateBounds();
  const float hidden = _contentBounds.Size().y - _viewBounds.Size().y;
  // With nothing hidden there is no range to divide by, so the result is just one end or the
  // other.
  if (hidden <= 0) return _viewBounds.min.y > _contentBounds.min.y ? 1.0f : 0.0f;
  // 0 is the bottom of the content and 1 the top.
  return (_viewBounds.min.y - _contentBounds.min.y) / hidden;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  if (!content) return;
  UpdateBounds();
  const float hidden = _contentBounds.Size().y - _viewBounds.Size().y;
  if (hidden <= 0) return;
  const float current = (_viewBounds.min.y - _contentBounds.min.y) / hidden;
  const float delta = (value - current) * hidden;
  // A higher value shows content further up, so the content itself moves down. With 1000 hidden,
  // going from 1 to 0.25 raises it by 750. The position is written directly, so this works even
  // when vertical dragging is off, and value is not clamped.
  content->SetAnchoredPosition(content->AnchoredPosition() - Vector2{0, delta});
  UpdateBounds();
}

}  // namespace dm
