// The page-curl book: a right-hand page that curls from its outer bottom corner over the spine,
// showing a capture of the screen on its face, driven from outside (see StageFlip).
//
// All points are in the local frame of the book's panel (z is always 0); angles are degrees,
// counter-clockwise positive. A turn: DragRightPageToPoint (two frame ends, the screen captured in
// the first), any number of UpdateBookRTLToPoint, then ReleasePage, which tweens forward (Flip and
// OnFlip) or back (no OnFlip).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "book/book_page.h"
#include "platform/callback_list.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/sprite.h"
#include "platform/routine.h"

namespace dm {

class Canvas;
class Image;
class Texture;

class BookInfinity : public Component {
 public:
  static constexpr float kTweenDuration = 0.15f;
  static constexpr float kTweenStep = 0.025f;

  Ref<Canvas> canvas;  // unset: a scale factor of 1
  Sprite background;
  std::vector<Sprite> bookPages;
  bool interactable = true;  // the corner follows the pointer while a turn is in progress
  bool enableShadowEffect = true;
  Ref<Image> ClippingPlane;  // clips the flat rest of the face and the curled back
  Ref<Image> NextPageClip;   // clips the page the turn uncovers
  Ref<Image> Shadow;         // along the fold
  Ref<Image> ShadowLTR;      // the mirrored turn's shadow: only ever hidden
  Ref<BookPage> Left;        // the face of the turning page: receives the screen capture
  Ref<BookPage> LeftNext;
  Ref<BookPage> Right;       // the curled back of the turning page
  Ref<BookPage> RightNext;   // the page beneath; rests where the right page lies
  CallbackList<> OnFlip;     // after every completed forward turn
  float radius1 = 0;         // spine bottom to the outer bottom corner
  float radius2 = 0;         // spine top to the outer bottom corner
  Vector3 sb, st, c, ebr, ebl, f;
  Ref<SceneObject> _rightScreen;
  bool pageDragging = false;
  FlipModeInfinity mode = FlipModeInfinity::RightToLeft;
  RoutineHandle currentCoroutine;  // the release tween started last

  // The panel that holds both pages; its vertical centre line is the spine.
  void SetBookPanel(Ref<SceneObject> panel) { BookPanel = std::move(panel); }
  const Ref<SceneObject>& GetBookPanel() const { return BookPanel; }

  int TotalPageCount() const { return static_cast<int>(bookPages.size()); }
  Vector3 EndBottomLeft() const { return ebl; }
  Vector3 EndBottomRight() const { return ebr; }
  float Height() const;

  void Start() override;
  void Update() override;
  // The set-up of Start: the page's ends, both radii and the mask and shadow sizes, from the panel's
  // current size. Run again after the panel was re-sized (BookScreenFit), never during a turn.
  void SetUp();

  Routine DragRightPageToPoint(Vector3 point);
  void UpdateBookRTLToPoint(Vector3 followLocation);
  void ReleasePage();
  Routine TweenTo(Vector3 to, float duration, std::function<void()> onFinish);
  void TweenForward();
  void TweenBack();
  void Flip();

  Vector3 transformPoint(Vector3 global) const;
  Vector3 Calc_C_Position(Vector3 followLocation);
  float Calc_T0_T1_Angle(Vector3 corner, Vector3 bookCorner, Vector3& t1) const;
  float normalizeT1X(Vector3 t1, Vector3 corner, Vector3 spineBottom) const;

  // Pages are never pressed into a turn and never take their pictures from bookPages.
  void OnMouseDragRightPage() {}
  void UpdateSprites() {}

 private:
  void CaptureScreen();

  Ref<SceneObject> BookPanel;
};

}  // namespace dm
