// A scroll view: drags its content inside a viewport, with inertia and elastic or clamped bounds.
//
// The drag handlers are virtual so list views can extend them. Restarting a drag mid-gesture is
// supported: OnEndDrag(e) then OnBeginDrag(e) with the same event makes the finger continue from
// the content's current position (the drag is measured from where it began).
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/rect_transform.h"
#include "platform/ui/event_data.h"

namespace dm {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  // Links to other objects' transforms: either may be destroyed while the view lives on, after
  // which the view stops moving anything (no content) or uses its own rectangle (no viewport).
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second

  Vector2 Velocity() const { return _velocity; }
  void SetVelocity(Vector2 v) { _velocity = v; }
  bool IsDragging() const { return _dragging; }
  void StopMovement() { _velocity = {}; }
  // 0 = bottom, 1 = top of the content (when it is taller than the view).
  float VerticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float value);

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  RectTransform& ViewRect() const {
    RectTransform* view = viewport.Get();
    return view ? *view : Transform();
  }
  void SetContentAnchoredPosition(Vector2 position);
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 Size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };

  Bounds _viewBounds, _contentBounds, _prevViewBounds, _prevContentBounds;
  Vector2 _velocity;
  Vector2 _pointerStartLocalCursor;
  Vector2 _contentStartPosition;
  Vector2 _prevPosition;
  bool _dragging = false;
};

}  // namespace dm
