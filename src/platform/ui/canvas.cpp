// Canvas placement for the screen and the world ↔ screen mappings.
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/ui_registry.h"

namespace dm {

// Maps canvas world units to screen pixels and keeps a root canvas's rectangle matched to the
// screen. Mode, scale and enabling changes lead to SyncToScreen, which remembers the screen
// version, scale and mode it last applied and returns early when none differ. Changes that affect
// drawing structure also notify UiStructure. The rectangle helpers at the end take a screen point
// through a canvas into world space, then into the rectangle's local space.
void Canvas::SetMode(RenderMode mode) {
  if (mode == _mode) return;
  _mode = mode;
  UiStructure::Changed();
  SyncToScreen();
}

void Canvas::SetSortOrder(int order) {
  if (order == _sortOrder) return;
  _sortOrder = order;
  UiStructure::Changed();
}

float Canvas::FitScale() {
  // The smaller ratio wins so both sides fit: a 540 × 1200 screen gives min(0.5, 0.625) = 0.5.
  return std::min(static_cast<float>(Screen::Width()) / kReferenceWidth,
                  static_cast<float>(Screen::Height()) / kReferenceHeight);
}

float Canvas::ScaleFactor() const { return _scaleOverride > 0 ? _scaleOverride : FitScale(); }

void Canvas::SetScaleFactor(float factor) {
  // Negative factors become 0, which ScaleFactor reads as "use the fit".
  _scaleOverride = std::max(0.0f, factor);
  SyncToScreen();
}

Matrix2D Canvas::WorldToScreen() const {
  if (_mode == RenderMode::Overlay) return Matrix2D::Identity();
  const float s = ScaleFactor();
  // Centres the scaled reference area. On a 540 × 1200 screen at scale 0.5 it covers 540 × 960, so
  // ox is 0 and oy is 120, and world (0, 0) lands at pixel (0, 120).
  const float ox = (static_cast<float>(Screen::Width()) - kReferenceWidth * s) * 0.5f;
  const float oy = (static_cast<float>(Screen::Height()) - kReferenceHeight * s) * 0.5f;
  return {s, 0, 0, s, ox, oy};
}

Vector2 Canvas::WorldToScreenPoint(Vector3 world) const { return WorldToScreen().Apply(world.XY()); }

Vector3 Canvas::ScreenToWorldPoint(Vector2 screen) const {
  const Vector2 w = WorldToScreen().Inverse().Apply(screen);
  // A screen point has no depth, so the result is put on the canvas's own z.
  return {w.x, w.y, Transform().Position().z};
}

void Canvas::SyncToScreen() {
  // The setters may run before the canvas has an owner, and a nested canvas keeps the layout given
  // by its parent.
  if (!OwnerPtr() || !IsRootCanvas()) return;
  const float s = ScaleFactor();
  if (_syncedScreen == Screen::Version() && _syncedScale == s && _syncedMode == _mode) return;
  _syncedScreen = Screen::Version();
  _syncedScale = s;
  _syncedMode = _mode;
  RectTransform& t = Transform();
  Vector2 size, center;
  Vector3 scale{1, 1, 1};
  if (_mode == RenderMode::Camera) {
    size = {kReferenceWidth, kReferenceHeight};
    center = size * 0.5f;
  } else {
    // Dividing by the scale cancels the local scale set below, so the rectangle covers the screen
    // exactly: 540 × 1200 at 0.5 becomes 1080 × 2400 canvas units.
    size = {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
    center = Screen::Size() * 0.5f;
    scale = {s, s, 1};
  }
  t.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  t.SetPivot({0.5f, 0.5f});
  t.SetSizeDelta(size);
  t.SetLocalScale(scale);
  t.SetLocalRotation(0);
  if (t.Parent()) {
    // Under a parent the world position is set, so the parent's own placement does not shift the
    // canvas; z is kept.
    t.SetPosition({center.x, center.y, t.Position().z});
  } else {
    t.SetAnchoredPosition(center);
  }
}

bool Canvas::IsRootCanvas() const {
  for (const SceneObject* p = Owner().Parent(); p; p = p->Parent()) {
    if (const Canvas* c = p->GetComponent<Canvas>(); c && c->Enabled()) return false;
  }
  return true;
}

Canvas* Canvas::RootCanvasOf(const SceneObject* object) {
  Canvas* found = nullptr;
  for (const SceneObject* p = object; p; p = p->Parent()) {
    // Keeps overwriting on the way up, so the last match is the topmost canvas.
    if (Canvas* c = p->GetComponent<Canvas>(); c && c->Enabled()) found = c;
  }
  return found;
}

void Canvas::SortForDrawing(std::vector<Canvas*>& canvases) {
  const auto before = [](const Canvas* a, const Canvas* b) {
    if (a->SortOrder() != b->SortOrder()) return a->SortOrder() < b->SortOrder();
    // False for two canvases of the same mode, so equals are never swapped and keep their order.
    return a->Mode() == RenderMode::Camera && b->Mode() == RenderMode::Overlay;
  };
  // Insertion sort: stable, and there are only a few canvases.
  for (size_t i = 1; i < canvases.size(); ++i) {
    for (size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j) std::swap(canvases[j], canvases[j - 1]);
  }
}

void Canvas::Awake() { SyncToScreen(); }

void Canvas::OnEnable() {
  // Discards the remembered screen version so that the early return does not keep a placement from
  // before the canvas was disabled.
  _syncedScreen = 0;
  SyncToScreen();
  UiStructure::Changed();
}

void Canvas::OnDisable() { UiStructure::Changed(); }

// ---- RectTransformUtility ----------------------------------------------------------------------

namespace {
const Canvas* CanvasFor(const RectTransform& rect, const Canvas* canvas) {
  return canvas ? canvas : Canvas::RootCanvasOf(&rect.Owner());
}
}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Canvas* canvas, Vector3& worldPoint) {
  const Canvas* c = CanvasFor(rect, canvas);
  worldPoint = c ? c->ScreenToWorldPoint(screenPoint) : Vector3{screenPoint.x, screenPoint.y, 0};
  // The point is written either way; the result tells whether the rectangle's matrix can be
  // inverted for a local point. A scale of 1e-7 on both axes gives about 1e-14 and fails.
  return std::fabs(rect.LocalToWorld().Determinant()) > 1e-12f;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Canvas* canvas, Vector2& localPoint) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, canvas, world)) {
    localPoint = {};
    return false;
  }
  localPoint = rect.InverseTransformPoint(world).XY();
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Canvas* canvas) {
  Vector2 local;
  // A collapsed rectangle contains no point, because the failed conversion ends the test first.
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, canvas, local) && rect.Rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Canvas* canvas, Vector3 world) {
  return canvas ? canvas->WorldToScreenPoint(world) : world.XY();
}

}  // namespace dm
