// Geometry, layout, capture and release of the page-curl book.
#include "book/book_infinity.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_renderer.h"

namespace dm {
namespace {

float Distance2D(Vector3 a, Vector3 b) { return Vector2::Distance(a.XY(), b.XY()); }

SceneObject& PageObject(const Ref<BookPage>& page) { return *page->Page; }

}  // namespace

float BookInfinity::Height() const { return BookPanel->Transform().Size().y; }

Vector3 BookInfinity::transformPoint(Vector3 global) const {
  Vector3 local = BookPanel->Transform().InverseTransformPoint(global);
  local.z = 0;
  return local;
}

void BookInfinity::Start() { SetUp(); }

void BookInfinity::SetUp() {
  const float s = canvas ? canvas->ScaleFactor() : 1.0f;
  const RectTransform& panel = BookPanel->Transform();
  const Vector2 size = panel.Size();
  PageObject(Left).SetActive(false);
  PageObject(Right).SetActive(false);

  // The page is one pixel narrower than half the panel: the spine's own pixel column.
  const float pageHeight = s * size.y;
  const float pageWidth = (s * size.x - 1.0f) / 2.0f;
  const Vector3 p = panel.Position();
  sb = transformPoint(p + Vector3(0, -pageHeight / 2, 0));
  ebr = transformPoint(p + Vector3(pageWidth, -pageHeight / 2, 0));
  ebl = transformPoint(p + Vector3(-pageWidth, -pageHeight / 2, 0));
  st = transformPoint(p + Vector3(0, pageHeight / 2, 0));
  radius1 = Distance2D(sb, ebr);
  const float w = pageWidth / s;
  const float h = pageHeight / s;
  radius2 = std::sqrt(w * w + h * h);

  // Wide and tall enough to hold the flat face and the curled back at any fold angle.
  ClippingPlane->Transform().SetSizeWithCurrentAnchors({2.5f * w, 2 * w + h});
  Shadow->Transform().SetSizeWithCurrentAnchors({w, h + 0.6f * w});
  ShadowLTR->Transform().SetSizeWithCurrentAnchors({w, h + 0.6f * w});
  NextPageClip->Transform().SetSizeWithCurrentAnchors({w, h + 0.6f * w});
}

void BookInfinity::Update() {
  if (!pageDragging || !interactable) return;
  const Vector2 pointer = Input::PointerPosition();
  const Vector3 target = transformPoint(Vector3(pointer.x, pointer.y, 0));
  const float t = std::clamp(Time::deltaTime() * 10.0f, 0.0f, 1.0f);
  f = f + (target - f) * t;
  UpdateBookRTLToPoint(f);
}

Vector3 BookInfinity::Calc_C_Position(Vector3 followLocation) {
  f = followLocation;
  Vector3 corner = f;
  // The page can neither stretch away from the spine's bottom nor tear away from its top.
  if (Distance2D(f, sb) >= radius1) {
    const float a = std::atan2(f.y - sb.y, f.x - sb.x);
    corner = sb + Vector3(std::cos(a), std::sin(a), 0) * radius1;
  }
  if (Distance2D(corner, st) > radius2) {
    const float b = std::atan2(corner.y - st.y, corner.x - st.x);
    corner = st + Vector3(std::cos(b), std::sin(b), 0) * radius2;
  }
  return corner;
}

float BookInfinity::Calc_T0_T1_Angle(Vector3 corner, Vector3 bookCorner, Vector3& t1) const {
  const Vector3 t0((corner.x + bookCorner.x) / 2, (corner.y + bookCorner.y) / 2, 0);
  const float alpha = std::atan2(bookCorner.y - t0.y, bookCorner.x - t0.x);
  // Where the fold (the perpendicular bisector of rest and current corner) meets the bottom edge.
  const float x1 = t0.x - (bookCorner.y - t0.y) * std::tan(alpha);
  t1 = Vector3(normalizeT1X(Vector3(x1, sb.y, 0), bookCorner, sb), sb.y, 0);
  return std::atan2(t1.y - t0.y, t1.x - t0.x) * kRadToDeg;
}

float BookInfinity::normalizeT1X(Vector3 t1, Vector3 corner, Vector3 spineBottom) const {
  if (t1.x > spineBottom.x && corner.x < spineBottom.x) return spineBottom.x;
  if (t1.x < spineBottom.x && corner.x > spineBottom.x) return spineBottom.x;
  return t1.x;
}

void BookInfinity::UpdateBookRTLToPoint(Vector3 followLocation) {
  mode = FlipModeInfinity::RightToLeft;
  f = followLocation;
  SceneObject& panel = *BookPanel;
  const RectTransform& panelTransform = panel.Transform();
  SceneObject& clip = ClippingPlane->Owner();
  SceneObject& nextClip = NextPageClip->Owner();
  SceneObject& shadow = Shadow->Owner();
  SceneObject& left = PageObject(Left);
  SceneObject& right = PageObject(Right);
  SceneObject& rightNext = PageObject(RightNext);

  shadow.SetParent(&clip);
  shadow.Transform().SetLocalPosition({0, 0, 0});
  shadow.Transform().SetLocalRotation(0);
  right.SetParent(&clip);
  // Out from under the masks while they move, so the pages stay put on screen.
  left.SetParent(&panel);
  rightNext.SetParent(&panel);

  c = Calc_C_Position(f);
  Vector3 t1;
  const float a = Calc_T0_T1_Angle(c, ebr, t1);
  const Vector3 t1World = panelTransform.TransformPoint(t1);

  clip.Transform().SetPivot({1, 0.35f});
  const float theta = (a < -90 ? a : a - 180) + 90;
  clip.Transform().SetRotation(theta);
  clip.Transform().SetPosition(t1World);

  right.Transform().SetPosition(panelTransform.TransformPoint(c));
  right.Transform().SetRotation(std::atan2(t1.y - c.y, t1.x - c.x) * kRadToDeg);

  nextClip.Transform().SetRotation(theta);
  nextClip.Transform().SetPosition(t1World);

  rightNext.SetParent(&nextClip);
  left.SetParent(&clip);
  left.SetAsFirstSibling();  // beneath the curled back and the shadow
  shadow.SetParent(&right);
}

void BookInfinity::CaptureScreen() {
  // Let go of the last turn's capture first: at most one screen-sized texture is held.
  dm::Image& face = *Left->Image;
  face.SetSprite(Sprite{});
  std::shared_ptr<Texture> capture = FrameCapture::CaptureIntoTexture();
  if (!capture) {
    Log::Warning("BookInfinity: no rendered frame to capture; the turning page is shown blank");
    return;
  }
  face.SetSprite(Sprite::FromTexture(std::move(capture), {0.5f, 0.5f}));
}

Routine BookInfinity::DragRightPageToPoint(Vector3 point) {
  // The routine may run on another component's chain: stop if the book goes first.
  const Ref<BookInfinity> self = this;
  co_await EndOfFrame{};
  if (!self) co_return;
  mode = FlipModeInfinity::RightToLeft;
  pageDragging = true;
  f = point;
  // The pages are still hidden, so the capture shows the game screen alone.
  CaptureScreen();
  co_await EndOfFrame{};
  if (!self) co_return;

  NextPageClip->Transform().SetPivot({0, 0.12f});
  ClippingPlane->Transform().SetPivot({1, 0.35f});
  SceneObject& left = PageObject(Left);
  SceneObject& right = PageObject(Right);
  const Vector3 rest = PageObject(RightNext).Transform().Position();
  left.SetActive(true);
  left.Transform().SetPivot({0, 0});
  left.Transform().SetPosition(rest);
  left.Transform().SetRotation(0);
  left.SetAsFirstSibling();
  right.SetActive(true);
  right.Transform().SetPosition(rest);
  right.Transform().SetRotation(0);
  PageObject(LeftNext).SetAsFirstSibling();
  if (enableShadowEffect) Shadow->Owner().SetActive(true);
  UpdateBookRTLToPoint(f);
}

void BookInfinity::ReleasePage() {
  if (!pageDragging) return;
  pageDragging = false;
  const float dl = Distance2D(c, ebl);
  const float dr = Distance2D(c, ebr);
  if (dr < dl) {
    TweenBack();
  } else {
    TweenForward();  // a tie goes forward
  }
}

void BookInfinity::TweenForward() {
  currentCoroutine = StartRoutine(TweenTo(ebl, kTweenDuration, [this] { Flip(); }));
}

void BookInfinity::TweenBack() {
  currentCoroutine = StartRoutine(TweenTo(ebr, kTweenDuration, [this] {
    SceneObject& panel = *BookPanel;
    PageObject(RightNext).SetParent(&panel);
    PageObject(Right).SetParent(&panel);
    PageObject(Left).SetActive(false);
    PageObject(Right).SetActive(false);
    pageDragging = false;
  }));
}

Routine BookInfinity::TweenTo(Vector3 to, float duration, std::function<void()> onFinish) {
  // The small margin keeps 0.15 / 0.025 at 6 steps whatever the float rounding.
  const int steps = static_cast<int>(std::floor(duration / kTweenStep + 1e-4f));
  if (steps >= 1) {
    const Vector3 d = (to - f) / static_cast<float>(steps);
    // One increment fewer than steps: the finish lays the page out from 5/6 of the way.
    for (int i = 0; i < steps - 1; ++i) {
      UpdateBookRTLToPoint(f + d);
      co_await WaitSeconds{kTweenStep};
    }
  }
  if (onFinish) onFinish();
}

void BookInfinity::Flip() {
  SceneObject& panel = *BookPanel;
  PageObject(LeftNext).SetParent(&panel);
  PageObject(Left).SetParent(&panel);
  PageObject(Left).SetActive(false);
  PageObject(Right).SetActive(false);
  PageObject(Right).SetParent(&panel);
  PageObject(RightNext).SetParent(&panel);
  Shadow->Owner().SetActive(false);
  ShadowLTR->Owner().SetActive(false);
  OnFlip.Invoke();
}

}  // namespace dm
