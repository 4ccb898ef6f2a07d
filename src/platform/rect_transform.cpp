// Rectangle layout maths and local/world conversions.
#include "platform/rect_transform.h"

#include "platform/scene_object.h"

namespace dm {

// Turns anchors, pivot, size delta and anchored position into a rectangle and a pivot position,
// and combines these up the parent chain into world placement. Rect and LocalPosition are worked
// out afresh on each call, climbing to the root through ParentRect; only the world matrix and
// world z are cached. Changes end in Touch, which advances one epoch shared by all transforms, so
// a single change makes every cached matrix stale.
const std::shared_ptr<Liveness>& RectTransform::Life() const { return _owner.Life(); }

RectTransform* RectTransform::Parent() const {
  SceneObject* parent = _owner.Parent();
  return parent ? &parent->Transform() : nullptr;
}

void RectTransform::Place(Vector2 anchor, Vector2 size, Vector2 anchoredPosition, Vector2 pivot) {
  _anchorMin = anchor;
  _anchorMax = anchor;
  _sizeDelta = size;
  _anchoredPosition = anchoredPosition;
  _pivot = pivot;
  Touch();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  _anchorMin = {0, 0};
  _anchorMax = {1, 1};
  // The anchors now span the whole parent, so a negative delta is what shrinks the rectangle. With
  // a parent 200 wide, left 10, right 30 and pivot 0.5, the delta is -40 and the width 160; the
  // anchored x of -10 puts the left edge at 10.
  _sizeDelta = {-(left + right), -(bottom + top)};
  // With stretched anchors the pivot sits between the insets.
  _anchoredPosition = {left * (1 - _pivot.x) - right * _pivot.x, bottom * (1 - _pivot.y) - top * _pivot.y};
  Touch();
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
  const RectArea parent = ParentRect();
  // Solves Rect's size formula for the delta: anchors 0.25 and 0.75 in a parent 200 wide span 100,
  // so a wanted width of 150 stores 50. With anchors apart, the size follows the parent again when
  // that is resized later.
  const Vector2 anchorSpan = Vector2::Scale(parent.Size(), _anchorMax - _anchorMin);
  _sizeDelta = size - anchorSpan;
  Touch();
}

RectArea RectTransform::ParentRect() const {
  if (RectTransform* parent = Parent()) return parent->Rect();
  // The zero-size rectangle makes every anchor span zero at the root, so there the size delta is
  // the size itself.
  return {};
}

RectArea RectTransform::Rect() const {
  const RectArea parent = ParentRect();
  const Vector2 span = Vector2::Scale(parent.Size(), _anchorMax - _anchorMin);
  const Vector2 size = span + _sizeDelta;
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vector3 RectTransform::LocalPosition() const {
  const RectArea parent = ParentRect();
  const Vector2 refMin = parent.Min() + Vector2::Scale(parent.Size(), _anchorMin);
  const Vector2 refMax = parent.Min() + Vector2::Scale(parent.Size(), _anchorMax);
  // The pivot also picks the reference point between the two anchors; when they coincide, it has
  // no effect here.
  const Vector2 pivotPoint = refMin + Vector2::Scale(refMax - refMin, _pivot);
  const Vector2 p = pivotPoint + _anchoredPosition;
  return {p.x, p.y, _localZ};
}

void RectTransform::SetLocalPosition(Vector3 p) {
  const Vector3 current = LocalPosition();
  // Shifting by the difference avoids inverting the anchor formula, and keeps anchors and size as
  // they are.
  _anchoredPosition += Vector2(p.x - current.x, p.y - current.y);
  _localZ = p.z;
  Touch();
}

const Matrix2D& RectTransform::LocalToWorld() const {
  // The epoch starts at 1 and the cached one at 0, so the first call computes.
  if (_cachedEpoch != s_epoch) {
    const Vector3 lp = LocalPosition();
    const Matrix2D local = Matrix2D::TRS(lp.XY(), _localRotation, {_localScale.x, _localScale.y});
    if (RectTransform* parent = Parent()) {
      // This call also refreshes the parent's cached z, which the next line reads, so the order
      // matters.
      _cachedWorld = parent->LocalToWorld() * local;
      _cachedWorldZ = parent->_cachedWorldZ + lp.z;
    } else {
      _cachedWorld = local;
      _cachedWorldZ = lp.z;
    }
    _cachedEpoch = s_epoch;
  }
  return _cachedWorld;
}

Vector3 RectTransform::Position() const {
  // LocalToWorld must run before _cachedWorldZ is read, since it brings both up to date.
  const Matrix2D& m = LocalToWorld();
  return {m.tx, m.ty, _cachedWorldZ};
}

void RectTransform::SetPosition(Vector3 world) {
  if (RectTransform* parent = Parent()) {
    const Vector3 local = parent->InverseTransformPoint(world);
    SetLocalPosition(local);
  } else {
    SetLocalPosition(world);
  }
}

float RectTransform::Rotation() const {
  float angle = _localRotation;
  for (RectTransform* p = Parent(); p; p = p->Parent()) angle += p->_localRotation;
  return angle;
}

void RectTransform::SetRotation(float worldDegrees) {
  const float parentAngle = Parent() ? Parent()->Rotation() : 0.0f;
  SetLocalRotation(worldDegrees - parentAngle);
}

Vector3 RectTransform::LossyScale() const {
  Vector3 s = _localScale;
  for (RectTransform* p = Parent(); p; p = p->Parent()) {
    s = {s.x * p->_localScale.x, s.y * p->_localScale.y, s.z * p->_localScale.z};
  }
  return s;
}

Vector3 RectTransform::TransformPoint(Vector3 local) const {
  const Matrix2D& m = LocalToWorld();
  const Vector2 p = m.Apply(local.XY());
  return {p.x, p.y, _cachedWorldZ + local.z};
}

Vector3 RectTransform::InverseTransformPoint(Vector3 world) const {
  const Matrix2D inv = LocalToWorld().Inverse();
  const Vector2 p = inv.Apply(world.XY());
  return {p.x, p.y, world.z - _cachedWorldZ};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  const RectArea r = Rect();
  out[0] = TransformPoint({r.x, r.y, 0});
  out[1] = TransformPoint({r.x, r.y + r.height, 0});
  out[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = TransformPoint({r.x + r.width, r.y, 0});
}

}  // namespace dm
