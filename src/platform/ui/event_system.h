// The UI event system: pointer input in, ray casts and pointer events out.
//
// Input (the window backend, the headless script harness and tests):
//   EventSystem* es = EventSystem::Current();
//   es->InjectPointerDown({x, y});   // screen pixels, origin at the LOWER-left corner
//   es->InjectPointerMove({x, y});
//   es->InjectPointerUp({x, y});
// Injected events are queued and dispatched in order at the input step of the next Engine::Step
// (ProcessInput() dispatches them at once). Mouse and touch are the same single pointer.
// Input::PointerPosition() reads the pointer's position as last dispatched.
//
// Dispatch (like a typical UI system):
//  - ray casts hit every active, enabled Graphic with its ray-cast flag on whose (rotated)
//    rectangle holds the point and which lies inside every enclosing Mask; hits come front to
//    back (later-drawn first: canvas order, then depth-first sibling order reversed);
//  - the front-most hit is the hovered object: enter/exit go to it and to its ancestors up to the
//    common ancestor with the previous one;
//  - down bubbles from the hit object to the first ancestor with an IPointerDownHandler (or, lacking
//    one, an IPointerClickHandler); that object receives up and, when released over the same click
//    handler without a drag, click;
//  - the first ancestor with an IDragHandler receives initialize-potential-drag at the press, then
//    begin-drag once the pointer has moved DragThresholdPixels() from the press, then a drag event
//    for every move (also outside its rectangle), and end-drag at release. A drag that starts on
//    another object than the pressed one cancels the press (an up is sent, no click follows).
// Handler exceptions are logged by the engine's guard and do not stop dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/event_data.h"

namespace dm {

class Canvas;
class Graphic;
class Mask;

class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The most recently created live event system, or nullptr.
  static EventSystem* Current();

  // ---- input
  void InjectPointerDown(Vector2 screenPoint);
  void InjectPointerMove(Vector2 screenPoint);
  void InjectPointerUp(Vector2 screenPoint);
  // Dispatches the queued events now (the input step calls it).
  void ProcessInput();
  // Told of every pointer event accepted for the queue, whatever injected it (a session recorder).
  enum class PointerPhase { Down, Move, Up };
  using PointerObserver = std::function<void(PointerPhase, Vector2 screenPoint)>;
  void SetPointerObserver(PointerObserver observer) { _pointerObserver = std::move(observer); }
  int PendingCount() const { return static_cast<int>(_queue.size()); }

  // ---- ray casts
  std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    RaycastAll(eventData.position, results);
  }
  // True while the pointer is over some ray-cast target.
  bool IsPointerOverGameObject() const { return _pointer.pointerCurrentRaycast.IsValid(); }

  // ---- settings and state
  // Movement from the press before a drag begins, in reference pixels of the 1080-wide layout.
  float DragThreshold() const { return _dragThreshold; }
  void SetDragThreshold(float referencePixels) { _dragThreshold = referencePixels; }
  // The threshold in screen pixels for the current screen width.
  float DragThresholdPixels() const;
  const PointerEventData& Pointer() const { return _pointer; }

  void OnInput() override { ProcessInput(); }
  void OnSceneUnloaded() override;

 private:
  enum class EventKind { Down, Move, Up };
  struct PendingEvent {
    EventKind kind;
    Vector2 position;
  };
  struct CanvasEntry {
    Canvas* canvas = nullptr;
    std::shared_ptr<Liveness> life;
    Vector3 world;  // scratch: the cast point in this canvas's world
  };
  struct MaskEntry {
    Mask* mask = nullptr;
    std::shared_ptr<Liveness> life;
    int parent = -1;
  };
  struct TargetEntry {
    Graphic* graphic = nullptr;
    std::shared_ptr<Liveness> life;
    int canvas = 0;
    int mask = -1;
  };

  void EnsureTargets();
  void RebuildTargets();
  bool StructureUnchanged();
  bool MatchShape(const SceneObject* object, size_t& at) const;
  void Collect(SceneObject* object, int canvasIndex, int maskIndex);
  bool MaskPasses(int maskIndex, Vector3 world);

  void Handle(const PendingEvent& event);
  void HandlePointerExitAndEnter(SceneObject* newEnter);
  void ProcessPress(SceneObject* over);
  void ProcessDrag();
  void ProcessRelease(SceneObject* over);

  Engine& _engine;
  EventSystem* _previous = nullptr;
  std::vector<PendingEvent> _queue;
  PointerObserver _pointerObserver;
  std::vector<PendingEvent> _processing;
  PointerEventData _pointer;
  bool _havePosition = false;
  float _dragThreshold = 5.0f;

  std::vector<CanvasEntry> _canvases;
  std::vector<MaskEntry> _masks;
  std::vector<TargetEntry> _targets;
  std::vector<signed char> _maskMemo;
  std::vector<RaycastResult> _hits;
  std::vector<Canvas*> _foundCanvases;
  std::vector<SceneObject*> _stack;
  std::vector<const SceneObject*> _shape;  // the canvases' active objects depth-first, nullptr closing each
  std::uint64_t _builtVersion = 0;
  std::uint64_t _builtEpoch = 0;
};

}  // namespace dm
