// Stroke recording and scoring: sampled points, correct-area hits, length and bounding box.
#include "stage/line_drawer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/anim/particle_system.h"
#include "stage/texel_position.h"
#include "stage/texture_stamp.h"

namespace dm {

void LineDrawer::Awake() { RegisterSingleton(); }

// The flag picks where a stroke goes, texture or line renderer, and which cursor follows it.
// ImageSet::Init sets it for each stage.
void LineDrawer::SetIsEraserStage(bool value) {
  _isEraserStage = value;
  if (_eraserMasked) _eraserMasked->SetActive(value);
}

// The first lookup reads _dustEff, so it must be set; the pointer handlers test it before calling.
RectTransform& LineDrawer::DustTf() {
  // Held through the dust's object, so a destroyed dust reads as gone instead of dangling.
  if (!_dustTf) _dustTf = &_dustEff->Owner();
  return _dustTf->Transform();
}

void LineDrawer::Start() {
  _selfZ = Transform().Position().z;
  if (_drawPencil) _drawPencil->SetActive(false);

  // One texel per unit of the rectangle, with fractions cut off: a width of 300.7 gives 300
  // texels.
  const Vector2 size = Transform().Size();
  const int w = static_cast<int>(std::trunc(size.x));
  const int h = static_cast<int>(std::trunc(size.y));
  texture = std::make_shared<Texture>(w, h);
  if (auto* image = Owner().GetComponent<Image>()) image->SetSprite(Sprite::FromTexture(texture, Vector2{0, 0}));
  ClearTexture();
  wcolor.assign(static_cast<size_t>(blockWidth * blockHeight), lineColor);
}

// EraserReveal follows this texture: a transparent fill with nothing painted after it is what
// tells its mask that the stroke has ended.
void LineDrawer::ClearTexture() {
  texture->Fill(bgColor);
  texture->Apply();
}

void LineDrawer::OnPointerEnter(PointerEventData&) { isIn = true; }

void LineDrawer::OnPointerExit(PointerEventData&) { isIn = false; }

// Counts an event at most once, however many objects on the layer lie under the pointer. Without
// an event system the answer is false.
bool LineDrawer::CorrectAreaTest(const PointerEventData& eventData) {
  EventSystem* events = EventSystem::Current();
  if (!events) return false;
  static const int correctLayer = NameToLayer("CorrectArea");
  events->RaycastAll(eventData.position, _hits);
  bool correct = false;
  for (const RaycastResult& hit : _hits) {
    if (hit.sceneObject && hit.sceneObject->Layer() == correctLayer) correct = true;
  }
  _hits.clear();  // no hit is kept past the test that made it
  return correct;
}

// Starts a new measurement. The first point goes in at once, so OnDrag has a last point to measure
// from, and both corners of the bounding box start on it, giving a box of size 0 for a mere tap.
void LineDrawer::OnPointerDown(PointerEventData& eventData) {
  const Vector3 world = eventData.pointerCurrentRaycast.worldPosition;
  _pointerDown = true;
  positions.clear();
  correctCount = 0;
  distance = 0;
  leftBottom = rightTop = world.XY();
  if (CorrectAreaTest(eventData)) ++correctCount;
  const Vector3 point{world.x, world.y, _selfZ};
  positions.push_back(point);
  if (_isEraserStage) {
    beforeMousePos = GetPosition(&eventData);
  } else {
    if (_lineRenderer) _lineRenderer->SetPositions({point});
    if (_dustEff) {
      _dustEff->Play();
      DustTf().SetPosition({world.x, world.y, _selfZ - 0.01f});
    }
  }
  // The cursor is placed by the pointer's own position, while the stroke uses the world position
  // of the raycast.
  SetPencilPositionIfNeed({eventData.position.x, eventData.position.y, 0});
  SetActivePencilIfNeed(true);
}

// Events outside the surface are dropped entirely. After the pointer comes back, the gap is
// measured and drawn as one straight piece from the last point kept inside.
void LineDrawer::OnDrag(PointerEventData& eventData) {
  if (!isIn) return;
  const Vector3 world = eventData.pointerCurrentRaycast.worldPosition;
  const Vector3 point{world.x, world.y, _selfZ};
  // Must come before the push_back below, or the point would be measured against itself. From (0,
  // 0) to (3, 4) this adds 5.
  distance += Vector3::Distance(positions.back(), point);
  leftBottom = {std::min(leftBottom.x, world.x), std::min(leftBottom.y, world.y)};
  rightTop = {std::max(rightTop.x, world.x), std::max(rightTop.y, world.y)};
  if (CorrectAreaTest(eventData)) ++correctCount;
  positions.push_back(point);
  if (_isEraserStage) {
    // Each segment starts where the last one ended, so a fast drag leaves a joined band and not
    // separate dots.
    const Vector3 q = GetPosition(&eventData);
    LineTo(beforeMousePos, q);
    beforeMousePos = q;
    texture->Apply();
  } else {
    if (_lineRenderer) _lineRenderer->AddPosition(point);
    if (_dustEff) DustTf().SetPosition({world.x, world.y, _selfZ - 0.01f});
  }
  SetPencilPositionIfNeed({eventData.position.x, eventData.position.y, 0});
}

// The release adds a point and perhaps a hit, but leaves the length and the box as the last drag
// made them. A press, three drags and a release, all inside, give a TotalCount of 5.
void LineDrawer::OnPointerUp(PointerEventData& eventData) {
  _pointerDown = false;
  SetActivePencilIfNeed(false);
  if (_dustEff) _dustEff->Stop(ParticleSystem::StopBehavior::StopEmitting);
  if (CorrectAreaTest(eventData)) ++correctCount;
  if (isIn) positions.push_back(eventData.pointerCurrentRaycast.worldPosition);
  OnEnd();
}

// Only the visible stroke is wiped here. The points and sums stay, because lateOnEnd reads them a
// frame later.
void LineDrawer::OnEnd() {
  if (_isEraserStage) {
    ClearTexture();
  } else if (_lineRenderer) {
    _lineRenderer->SetPositions({});
  }
  StartRoutine(lateOnEnd());
}

// After a press there is at least one point, so TotalCount is not 0 when CorrectRate divides by
// it. A stroke reaching from x = -1.5 to x = 2 has a RectWidth of 3.5.
Routine LineDrawer::lateOnEnd() {
  co_await NextFrame{};
  DrawResult result;
  result.TotalCount = static_cast<int>(positions.size());
  result.CorrectCount = correctCount;
  result.Distance = distance;
  result.RectWidth = rightTop.x - leftBottom.x;
  result.RectHeight = rightTop.y - leftBottom.y;
  Log::Info("draw result:" + result.ToString());
  _drawEndSubject.OnNext(result);
}

// The event is ignored; the position comes from the shared helper and the canvas, so calling
// without an event gives the same answer.
Vector3 LineDrawer::GetPosition(const PointerEventData*) const { return TexelPositionOfPointer(_canvas.Get()); }

void LineDrawer::LineTo(Vector3 start, Vector3 end) {
  StampEraserSegment(*texture, start, end, lineColor, blockWidth, blockHeight);
}

// Returns null when the stage's cursor was not set up, which turns both methods below into no-ops.
RectTransform* LineDrawer::CurrentCursor() const {
  const Ref<SceneObject>& cursor = _isEraserStage ? _eraser : _drawPencil;
  return cursor ? &cursor->Transform() : nullptr;
}

void LineDrawer::SetPencilPositionIfNeed(Vector3 position) {
  if (RectTransform* cursor = CurrentCursor()) cursor->SetPosition(position);
}

void LineDrawer::SetActivePencilIfNeed(bool isActive) {
  if (RectTransform* cursor = CurrentCursor()) cursor->Owner().SetActive(isActive);
}

}  // namespace dm
