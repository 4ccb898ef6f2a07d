// Pointer event records and the handler interfaces that components implement to receive them.
//
//   class LineDrawer : public Component, public IPointerDownHandler, public IDragHandler { ... };
//
// A handler runs when the event system sends its event to the handler's object; events bubble up
// from the hit object to the first ancestor with an active, enabled handler (see event_system.h).
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene_object.h"

namespace dm {

class Canvas;
class Graphic;

// One ray-cast hit.
struct RaycastResult {
  Ref<SceneObject> sceneObject;  // the object whose graphic was hit
  Ref<Graphic> graphic;          // the graphic that was hit
  Ref<Canvas> canvas;            // the root canvas the hit belongs to
  Vector3 worldPosition;         // the screen point mapped into that canvas's world
  Vector2 screenPosition;        // the screen point that was cast (pixels, origin lower-left)
  int depth = 0;                 // 0 for the front-most hit, then 1, 2 …

  bool IsValid() const { return static_cast<bool>(sceneObject); }
  void Clear() { *this = RaycastResult(); }
};

// The state of the one pointer, passed to every handler. Screen positions are in pixels.
class PointerEventData {
 public:
  Vector2 position;       // current screen position
  Vector2 delta;          // movement since the previous pointer event
  Vector2 pressPosition;  // where the current press began
  RaycastResult pointerCurrentRaycast;  // front-most hit at `position`
  RaycastResult pointerPressRaycast;    // front-most hit when the press began

  Ref<SceneObject> pointerEnter;     // the hovered object (front-most hit)
  Ref<SceneObject> pointerPress;     // the object that handled the press (receives up and click)
  Ref<SceneObject> rawPointerPress;  // the object hit by the press, handler or not
  Ref<SceneObject> pointerDrag;      // the object receiving drag events
  Ref<SceneObject> lastPress;
  std::vector<Ref<SceneObject>> hovered;  // pointerEnter and its entered ancestors

  bool pressed = false;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0.0f; }
  // Marks the event as used (handlers may check it; the event system itself ignores it).
  void Use() { _used = true; }
  bool Used() const { return _used; }
  void Reset() { _used = false; }

 private:
  bool _used = false;
};

struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Sent at the press to the object that will receive the drag (a scroll view stops its inertia).
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Sent at release to the object under the pointer when a drag ends there.
struct IDropHandler : virtual IEventSystemHandler {
  virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace dm
