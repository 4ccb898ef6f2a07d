// A canvas: the root of a UI tree, mapping its world units to screen pixels.
//
// Two kinds (see docs/architecture.md, "UI coordinates"):
//  - Camera: world units are reference pixels of a 1080 × 1920 portrait layout. The reference
//    area is fitted into the screen keeping its aspect (letterboxed) and its lower-left corner is
//    world (0, 0). The canvas object's rectangle is the reference area. Stroke lengths and stage
//    ranges measured in these units mean the same on every screen.
//  - Overlay: world units are screen pixels. The canvas object's rectangle covers the screen and is
//    scaled by the scale factor, so children are laid out in reference pixels (canvas units).
// The scale factor is screen pixels per canvas unit: the fit of the reference layout into the
// screen unless set by hand. Canvases are drawn by sort order (ties: camera canvases first, then
// creation order); later-drawn canvases are in front for ray casts.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace dm {

enum class RenderMode { Camera, Overlay };

class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 1920.0f;

  explicit Canvas(RenderMode mode = RenderMode::Overlay) : _mode(mode) {}

  RenderMode Mode() const { return _mode; }
  void SetMode(RenderMode mode);
  int SortOrder() const { return _sortOrder; }
  void SetSortOrder(int order);
  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // 0 (the default) fits the reference layout into the screen.
  void SetScaleFactor(float factor);
  // Fit of the 1080 × 1920 reference layout into the current screen.
  static float FitScale();

  // World (this canvas's units) to screen pixels and back (origin lower-left).
  Matrix2D WorldToScreen() const;
  Vector2 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector2 screen) const;

  // Places the canvas object's rectangle for the current screen size. Cheap when nothing changed;
  // the event system and the renderer call it every frame.
  void SyncToScreen();
  // A root canvas has no enabled canvas above it; nested canvases are drawn as part of their root.
  bool IsRootCanvas() const;
  // The topmost enabled canvas among the object and its ancestors, or nullptr.
  static Canvas* RootCanvasOf(const SceneObject* object);
  // Stable sort into drawing order (sort order; ties: camera canvases first). No allocation.
  static void SortForDrawing(std::vector<Canvas*>& canvases);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode _mode;
  int _sortOrder = 0;
  float _scaleOverride = 0.0f;
  unsigned _syncedScreen = 0;
  float _syncedScale = -1.0f;
  RenderMode _syncedMode = RenderMode::Overlay;
};

// Screen ↔ rectangle conversions through a canvas.
struct RectTransformUtility {
  // Maps a screen point into the local coordinates of `rect` (pivot at the origin). `canvas` may be
  // null: the rectangle's root canvas is used, or screen = world when it has none. False when the
  // rectangle is collapsed (zero scale) and no local point exists.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Canvas* canvas, Vector2& localPoint);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Canvas* canvas, Vector3& worldPoint);
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const Canvas* canvas = nullptr);
  static Vector2 WorldToScreenPoint(const Canvas* canvas, Vector3 world);
};

}  // namespace dm
