// Base of every drawn widget (Image, RawImage, Text, LineRenderer, ParticleSystem): colour, the
// ray-cast target flag, and the draw hook the UI renderer calls.
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/geometry.h"

namespace dm {

class RenderContext;

// RectTransform rectangles as the renderer's rectangles.
inline Rect ToRect(const RectArea& r) { return {r.x, r.y, r.width, r.height}; }

// Moves the edges of `rect` (local space) onto whole device pixels when the current transform is
// axis-aligned, so pictures blit 1:1 (crisp, and the compositor's fast path) and fills need no
// anti-aliased edges. Rotated or sheared transforms leave the rectangle as it is.
Rect SnapToPixels(const RenderContext& rc, const Rect& rect);

class Graphic : public Component {
 public:
  Color GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  // A second multiplier that buttons use for their pressed/disabled tint, so game code can keep
  // setting the colour itself.
  Color GetTint() const { return _tint; }
  void SetTint(const Color& tint) { _tint = tint; }
  Color DrawColor() const { return _color * _tint; }

  // Ray-cast targets receive pointer events and are returned by EventSystem::RaycastAll.
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool on);

  // Whether a point inside the rectangle (local coordinates, pivot at the origin) counts as a hit.
  virtual bool IsRaycastLocationValid(Vector2 localPoint) const {
    (void)localPoint;
    return true;
  }

  // Draws the widget. The context's transform is the object's local frame (pivot at the origin,
  // y up); `rect` is the object's rectangle in it.
  virtual void Draw(RenderContext& rc, const Rect& rect) {
    (void)rc;
    (void)rect;
  }

  // Subclasses that override these call them too (they keep the ray-cast cache current).
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color _color = Color::White();
  Color _tint = Color::White();
  bool _raycastTarget = true;
};

}  // namespace dm
