// Helpers of the UI test fixture.
#include "support/ui_fixture.h"

namespace dm::test {

// Builds canvases and ray-cast targets for UI tests and turns gestures into injected pointer
// events. Press, MoveTo and Release inject one event and run one frame, so its effects can be
// checked as soon as they return; Tap and Drag are composed from them.
Canvas* UiFixture::MakeCanvas(const std::string& name, RenderMode mode, int sortOrder) {
  SceneObject* o = Create(name);
  Canvas* c = o->AddComponent<Canvas>(mode);
  c->SetSortOrder(sortOrder);
  return c;
}

SceneObject* UiFixture::MakeTarget(SceneObject* parent, const std::string& name, Vector2 size, Vector2 position) {
  SceneObject* o = Create(name, parent);
  o->Transform().Place({0.5f, 0.5f}, size, position);
  o->AddComponent<Graphic>();
  return o;
}

void UiFixture::Press(Vector2 screen) {
  Events().InjectPointerDown(screen);
  Step();
}

void UiFixture::MoveTo(Vector2 screen) {
  Events().InjectPointerMove(screen);
  Step();
}

void UiFixture::Release(Vector2 screen) {
  Events().InjectPointerUp(screen);
  Step();
}

void UiFixture::Tap(Vector2 screen) {
  Press(screen);
  Release(screen);
}

void UiFixture::Drag(Vector2 from, Vector2 to, int steps) {
  Press(from);
  // Starts at 1 because Press already covered `from`, and ends exactly on `to`: 60 pixels in 6
  // steps gives moves at 10, 20 … 60.
  for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  Release(to);
}

Vector2 UiFixture::ScreenCenterOf(SceneObject* object) {
  const RectTransform& t = object->Transform();
  // Starts from the rectangle's centre rather than the object's position, so an off-centre pivot
  // does not shift the point.
  const Vector3 world = t.TransformPoint(Vector3(t.Rect().Center()));
  return RectTransformUtility::WorldToScreenPoint(Canvas::RootCanvasOf(object), world);
}

}  // namespace dm::test
