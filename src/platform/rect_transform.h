// Placement of a scene object: anchors, pivot, size and position in its parent's rectangle, rotation, scale.
//
// Every scene object has one. Local coordinates of an object put its pivot at the origin; its rectangle
// spans (-pivot * size) to ((1 - pivot) * size). An object without a parent uses the world as its
// parent frame with a zero-size parent rectangle. Rotation is about the viewing (z) axis, in degrees,
// counter-clockwise positive.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/math.h"

namespace dm {

class SceneObject;
struct Liveness;

struct RectArea {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 Size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform {
 public:
  explicit RectTransform(SceneObject& owner) : _owner(owner) {}

  SceneObject& Owner() const { return _owner; }
  // A transform lives exactly as long as its object, so Ref<RectTransform> shares the object's liveness.
  const std::shared_ptr<Liveness>& Life() const;
  RectTransform* Parent() const;

  // Layout inputs.
  Vector2 AnchorMin() const { return _anchorMin; }
  Vector2 AnchorMax() const { return _anchorMax; }
  Vector2 Pivot() const { return _pivot; }
  Vector2 SizeDelta() const { return _sizeDelta; }
  Vector2 AnchoredPosition() const { return _anchoredPosition; }
  void SetAnchorMin(Vector2 v) { _anchorMin = v; Touch(); }
  void SetAnchorMax(Vector2 v) { _anchorMax = v; Touch(); }
  void SetAnchors(Vector2 min, Vector2 max) { _anchorMin = min; _anchorMax = max; Touch(); }
  // Changing the pivot keeps the anchored position, so the rectangle moves around the pivot.
  void SetPivot(Vector2 v) { _pivot = v; Touch(); }
  void SetSizeDelta(Vector2 v) { _sizeDelta = v; Touch(); }
  void SetAnchoredPosition(Vector2 v) { _anchoredPosition = v; Touch(); }
  // Anchors both at `anchor`, the given size and position: the common fixed-size placement.
  void Place(Vector2 anchor, Vector2 size, Vector2 anchoredPosition, Vector2 pivot = {0.5f, 0.5f});
  // Stretch over the whole parent with the given insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Size along each axis set directly (keeps anchors).
  void SetSizeWithCurrentAnchors(Vector2 size);

  float LocalRotation() const { return _localRotation; }
  void SetLocalRotation(float degrees) { _localRotation = degrees; Touch(); }
  Vector3 LocalScale() const { return _localScale; }
  void SetLocalScale(Vector3 s) { _localScale = s; Touch(); }
  float LocalZ() const { return _localZ; }

  // Derived placement.
  RectArea Rect() const;                // in own local coordinates
  Vector2 Size() const { return Rect().Size(); }
  Vector3 LocalPosition() const;        // pivot position in the parent's local frame
  void SetLocalPosition(Vector3 p);
  Vector3 Position() const;             // world position of the pivot
  void SetPosition(Vector3 world);
  float Rotation() const;               // world rotation in degrees
  void SetRotation(float worldDegrees);
  Vector3 LossyScale() const;

  const Matrix2D& LocalToWorld() const;
  Matrix2D WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // The four corners of the rectangle in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 out[4]) const;

  // Rotate about the local z axis by `degrees` (added to the local rotation).
  void RotateZ(float degrees) { SetLocalRotation(_localRotation + degrees); }

  // Bumped by every change of any transform or hierarchy: cached world matrices check it.
  static void Touch() { ++s_epoch; }
  static std::uint64_t Epoch() { return s_epoch; }

 private:
  RectArea ParentRect() const;

  SceneObject& _owner;
  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _sizeDelta{100, 100};
  Vector2 _anchoredPosition{0, 0};
  float _localZ = 0;
  float _localRotation = 0;
  Vector3 _localScale{1, 1, 1};

  mutable std::uint64_t _cachedEpoch = 0;
  mutable Matrix2D _cachedWorld;
  mutable float _cachedWorldZ = 0;

  static inline std::uint64_t s_epoch = 1;
};

}  // namespace dm
