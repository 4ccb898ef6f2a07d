// Pointer dispatch and ray casts over the cached, draw-ordered list of ray-cast targets.
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/mask.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_registry.h"

namespace dm {
namespace {

// Turns queued pointer input into handler calls on scene objects. The inject functions only queue;
// ProcessInput passes each event to Handle, which casts a ray, updates the hover state and then
// runs the press, drag or release step. Casts read a flat list of targets in drawing order, which
// is kept until the structure version or the tree of active objects differs. The _pointer record
// carries hover, press and drag state from one event to the next, so events have to be handled in
// queue order. Handlers may destroy objects, so refs are read again between calls.
EventSystem* s_current = nullptr;

// Sends an event to every active, enabled handler on `object` (no bubbling). True if any ran.
template <class Handler, class Call>
bool Execute(SceneObject* object, const char* name, Call call) {
  // Null is accepted because callers pass on whatever a ref still holds, such as an empty
  // pointerPress at release.
  if (!object || !object->IsAlive() || !object->ActiveInHierarchy()) return false;
  bool handled = false;
  const auto& components = object->Components();
  // Goes by index and reads the size each round, so a handler that adds a component in mid-loop
  // leaves no stale iterator behind.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<Handler*>(c)) {
      handled = true;
      Engine::Guard(c, name, [&] { call(*handler); });
      // The handler may have destroyed its own object; its remaining components must not get the
      // event then.
      if (!object->IsAlive()) break;
    }
  }
  return handled;
}

// Applies the same active and enabled tests as Execute, so a disabled handler does not end the
// search and the event goes on to the parent.
template <class Handler>
bool HasHandler(const SceneObject* object) {
  if (!object->ActiveInHierarchy()) return false;
  for (const auto& c : object->Components()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  }
  return false;
}

// The first object from `start` upwards that handles the event.
template <class Handler>
SceneObject* GetEventHandler(SceneObject* start) {
  for (SceneObject* p = start; p; p = p->Parent()) {
    if (HasHandler<Handler>(p)) return p;
  }
  return nullptr;
}

// Only the nearest handling object gets the event, not its further ancestors. Returns that object,
// or null if nobody up the chain handles it, which ProcessPress takes as the sign to look for a
// click handler.
template <class Handler, class Call>
SceneObject* ExecuteHierarchy(SceneObject* start, const char* name, Call call) {
  SceneObject* target = GetEventHandler<Handler>(start);
  if (target) Execute<Handler>(target, name, call);
  return target;
}

// Walks up from `a` and returns the first object that is also on the chain of `b`, so the result
// is the nearest shared ancestor. It can be `a` or `b` itself: from a button to the panel around
// it, the answer is the panel. Null if either is null or they share no root.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
  for (SceneObject* x = a; x; x = x->Parent()) {
    for (SceneObject* y = b; y; y = y->Parent()) {
      if (x == y) return x;
    }
  }
  return nullptr;
}

}  // namespace

// Remembers the system it displaces, so nested lifetimes work like a stack and the destructor can
// put the earlier one back.
EventSystem::EventSystem(Engine& engine) : _engine(engine), _previous(s_current) {
  s_current = this;
  Input::Reset();
}

EventSystem::~EventSystem() {
  if (s_current == this) s_current = _previous;
}

EventSystem* EventSystem::Current() { return s_current; }

// Scales the threshold with the screen width so that it covers the same share of the layout
// everywhere. With a reference width of 1080, a threshold of 5 becomes 10 pixels on a screen 2160
// wide.
float EventSystem::DragThresholdPixels() const {
  return _dragThreshold * static_cast<float>(Screen::Width()) / Canvas::kReferenceWidth;
}

namespace {
// Positions from outside (a script, a window) that are not numbers are dropped with a warning.
bool Usable(Vector2 p) {
  // A NaN stored as the pointer position would also spoil the delta of the following event, so it
  // is stopped before the queue.
  if (std::isfinite(p.x) && std::isfinite(p.y)) return true;
  Log::Warning("pointer event ignored: position is not a finite number");
  return false;
}
}  // namespace

// The observer is called after the push, so it hears only of accepted points and finds them
// already included in PendingCount().
void EventSystem::InjectPointerDown(Vector2 p) {
  if (!Usable(p)) return;
  _queue.push_back({EventKind::Down, p});
  if (_pointerObserver) _pointerObserver(PointerPhase::Down, p);
}
void EventSystem::InjectPointerMove(Vector2 p) {
  if (!Usable(p)) return;
  _queue.push_back({EventKind::Move, p});
  if (_pointerObserver) _pointerObserver(PointerPhase::Move, p);
}
void EventSystem::InjectPointerUp(Vector2 p) {
  if (!Usable(p)) return;
  _queue.push_back({EventKind::Up, p});
  if (_pointerObserver) _pointerObserver(PointerPhase::Up, p);
}

void EventSystem::ProcessInput() {
  // Comes before the empty check, so Input gets the frame number in frames without pointer events
  // too.
  Input::SetFrame(_engine.FrameCount());
  if (_queue.empty()) return;
  _processing.clear();
  // Events that handlers inject during the loop land in the emptied _queue and wait for the next
  // call, so they cannot invalidate this iteration or keep it running forever.
  _processing.swap(_queue);
  for (const PendingEvent& e : _processing) Handle(e);
  _processing.clear();
}

// Drops the references into the old scene but keeps `pressed` and the position. A release that
// comes after the unload therefore still runs ProcessRelease, where the empty pointerPress and
// pointerDrag mean that no up, click, drop or end-drag is sent.
void EventSystem::OnSceneUnloaded() {
  _pointer.hovered.clear();
  _pointer.pointerEnter.Reset();
  _pointer.pointerPress.Reset();
  _pointer.rawPointerPress.Reset();
  _pointer.pointerDrag.Reset();
  _pointer.dragging = false;
  _pointer.eligibleForClick = false;
  _pointer.pointerCurrentRaycast.Clear();
  _pointer.pointerPressRaycast.Clear();
  _builtVersion = 0;
}

// ---- target list -----------------------------------------------------------------------------

void EventSystem::EnsureTargets() {
  if (_builtVersion != UiStructure::Version()) {
    RebuildTargets();
    return;
  }
  // Neither the structure nor a placement has changed since the list was built or last checked, so
  // it is used as it stands.
  if (_builtEpoch == RectTransform::Epoch()) return;
  // Placements changed; the order only changes with the tree itself (reparenting, sibling order,
  // activation), which a walk over the canvases' active objects tells without the rebuild.
  if (!StructureUnchanged()) {
    RebuildTargets();
    return;
  }
  // Records the epoch just verified, so the next cast skips the walk over the tree.
  _builtEpoch = RectTransform::Epoch();
}

bool EventSystem::StructureUnchanged() {
  size_t at = 0;
  for (const CanvasEntry& c : _canvases) {
    if (!c.life->alive || !c.canvas->IsActiveAndEnabled()) return false;
    if (!MatchShape(&c.canvas->Owner(), at)) return false;
  }
  return at == _shape.size();
}

// Walks the live tree in step with _shape, with `at` as the shared cursor. A with children B and C
// is recorded as A, B, null, C, null, null; once C moves under B, the walk expects C at index 2,
// finds null and reports a change. Recorded pointers are only compared, not dereferenced, so
// entries of destroyed objects do no harm.
bool EventSystem::MatchShape(const SceneObject* object, size_t& at) const {
  if (!object->IsAlive() || !object->ActiveInHierarchy()) return true;  // not recorded either
  if (at >= _shape.size() || _shape[at] != object) return false;
  ++at;
  for (const auto& child : object->Children()) {
    if (!MatchShape(child.get(), at)) return false;
  }
  if (at >= _shape.size() || _shape[at] != nullptr) return false;
  ++at;
  return true;
}

void EventSystem::RebuildTargets() {
  // Read before the walk: if something changes the structure during the build, the versions differ
  // at the next cast and the list is built again.
  _builtVersion = UiStructure::Version();
  _canvases.clear();
  _shape.clear();
  _masks.clear();
  _targets.clear();

  // Root canvases in scene order, then stably sorted into drawing order.
  std::vector<Canvas*>& found = _foundCanvases;
  std::vector<SceneObject*>& stack = _stack;
  found.clear();
  stack.clear();
  // Pushed in reverse, so the stack yields the first root first. Children are pushed the same way
  // below, which gives depth-first scene order.
  for (auto it = _engine.Roots().rbegin(); it != _engine.Roots().rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->IsAlive() || !o->ActiveInHierarchy()) continue;
    // A disabled canvas does not stop the walk, so an enabled canvas further down is still found.
    // Graphics between the two belong to no entry and are not collected.
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->Enabled()) {
      found.push_back(c);
      continue;  // everything below belongs to this canvas
    }
    const auto& children = o->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
  Canvas::SortForDrawing(found);
  for (Canvas* c : found) {
    c->SyncToScreen();
    _canvases.push_back({c, c->Life(), {}});
    Collect(&c->Owner(), static_cast<int>(_canvases.size()) - 1, -1);
  }
  _maskMemo.assign(_masks.size(), -1);
  _builtEpoch = RectTransform::Epoch();  // after the canvases were fitted
}

void EventSystem::Collect(SceneObject* object, int canvasIndex, int maskIndex) {
  if (!object->IsAlive() || !object->ActiveInHierarchy()) return;
  _shape.push_back(object);
  int innerMask = maskIndex;
  // Masks are looked for in a pass of their own, so a mask also clips graphics on its own object,
  // even those that come before it in the component list.
  for (const auto& c : object->Components()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    if (auto* m = dynamic_cast<Mask*>(c.get())) {
      _masks.push_back({m, m->Life(), maskIndex});
      innerMask = static_cast<int>(_masks.size()) - 1;
    }
  }
  for (const auto& c : object->Components()) {
    if (!c->IsAlive() || !c->Enabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->RaycastTarget()) {
      _targets.push_back({g, g->Life(), canvasIndex, innerMask});
    }
  }
  for (const auto& child : object->Children()) Collect(child.get(), canvasIndex, innerMask);
  _shape.push_back(nullptr);  // end of this object's children
}

// Follows the parent links from the innermost mask outwards and fails at the first one that
// excludes the point. The memo holds -1 for untested, 0 for outside and 1 for passed, so a mask
// shared by many targets is tested once per cast. A dead or disabled mask lets the point through.
bool EventSystem::MaskPasses(int index, Vector3 world) {
  while (index >= 0) {
    signed char& memo = _maskMemo[static_cast<size_t>(index)];
    if (memo < 0) {
      const MaskEntry& m = _masks[static_cast<size_t>(index)];
      const bool clips = m.life->alive && m.mask->IsActiveAndEnabled();
      memo = (!clips || m.mask->ContainsWorldPoint(world)) ? 1 : 0;
    }
    if (memo == 0) return false;
    index = _masks[static_cast<size_t>(index)].parent;
  }
  return true;
}

// ---- ray casts -------------------------------------------------------------------------------

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
  std::vector<RaycastResult> results;
  RaycastAll(screenPoint, results);
  return results;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
  results.clear();
  EnsureTargets();
  for (CanvasEntry& c : _canvases) {
    if (c.life->alive) c.world = c.canvas->ScreenToWorldPoint(screenPoint);
  }
  // The memo holds answers for one point only; without this reset the cast would reuse those of
  // the previous point.
  std::fill(_maskMemo.begin(), _maskMemo.end(), static_cast<signed char>(-1));
  // Targets are stored in drawing order, so reading them backwards gives the front-most hit first.
  // Testing before the decrement keeps the unsigned index from wrapping on an empty list.
  for (size_t i = _targets.size(); i-- > 0;) {
    const TargetEntry& e = _targets[i];
    if (!e.life->alive) continue;
    Graphic* g = e.graphic;
    if (!g->Enabled() || !g->OwnerPtr()->ActiveInHierarchy() || !g->RaycastTarget()) continue;
    const CanvasEntry& canvas = _canvases[static_cast<size_t>(e.canvas)];
    if (!canvas.life->alive) continue;
    const RectTransform& t = g->Transform();
    const Matrix2D& m = t.LocalToWorld();
    if (std::fabs(m.Determinant()) < 1e-12f) continue;  // collapsed: nothing to hit
    // Taking the point into the graphic's own frame lets a rotated rectangle be tested as an
    // axis-aligned one.
    const Vector2 local = m.Inverse().Apply(canvas.world.XY());
    if (!t.Rect().Contains(local) || !g->IsRaycastLocationValid(local)) continue;
    if (!MaskPasses(e.mask, canvas.world)) continue;
    RaycastResult& hit = results.emplace_back();
    hit.sceneObject = g->OwnerPtr();
    hit.graphic = g;
    hit.canvas = canvas.canvas;
    hit.worldPosition = {canvas.world.x, canvas.world.y, t.Position().z};
    hit.screenPosition = screenPoint;
    hit.depth = static_cast<int>(results.size()) - 1;
  }
}

// ---- dispatch --------------------------------------------------------------------------------

void EventSystem::Handle(const PendingEvent& event) {
  PointerEventData& p = _pointer;
  p.Reset();
  // The first event has no earlier position to compare with, so its delta is zero rather than the
  // distance from the origin.
  p.delta = _havePosition ? event.position - p.position : Vector2{};
  p.position = event.position;
  _havePosition = true;
  // Still passes the button state from before this event, which is what enter and exit handlers
  // see; ProcessPress and ProcessRelease set the new one.
  Input::SetPointer(event.position, p.pressed);

  RaycastAll(event.position, _hits);
  if (_hits.empty()) {
    p.pointerCurrentRaycast.Clear();
  } else {
    p.pointerCurrentRaycast = _hits.front();
  }
  SceneObject* over = p.pointerCurrentRaycast.sceneObject.Get();
  HandlePointerExitAndEnter(over);

  switch (event.kind) {
    case EventKind::Down:
      if (p.pressed) ProcessRelease(over);  // a second press without a release: end the first
      ProcessPress(p.pointerCurrentRaycast.sceneObject.Get());
      break;
    case EventKind::Move:
      if (p.pressed) ProcessDrag();
      break;
    case EventKind::Up:
      if (p.pressed) {
        // The release may come at a new position without a move before it. A press at (100, 100)
        // and an up at (100, 140) begin a drag here at a threshold of 5 pixels, provided there is
        // a drag handler, so no click follows.
        ProcessDrag();
        ProcessRelease(p.pointerCurrentRaycast.sceneObject.Get());
      }
      break;
  }
}

void EventSystem::HandlePointerExitAndEnter(SceneObject* newEnter) {
  PointerEventData& p = _pointer;
  SceneObject* oldEnter = p.pointerEnter.Get();
  if (!newEnter || !oldEnter) {
    // Leaving everything: every hovered object gets its exit.
    const auto hovered = p.hovered;
    // Runs over a copy, so a handler that leads to p.hovered being cleared does not break the
    // loop.
    for (auto it = hovered.rbegin(); it != hovered.rend(); ++it) {
      Execute<IPointerExitHandler>(it->Get(), "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
    }
    p.hovered.clear();
    if (!newEnter) {
      p.pointerEnter.Reset();
      return;
    }
  }
  if (oldEnter == newEnter) return;
  // Objects from the common ancestor upwards stay hovered and get no event: between two buttons of
  // one panel, only the buttons are told. With no old object the result is null, so the whole new
  // chain gets its enter.
  SceneObject* common = FindCommonRoot(oldEnter, newEnter);
  for (SceneObject* t = oldEnter; t && t != common; t = t->Parent()) {
    Execute<IPointerExitHandler>(t, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
    std::erase_if(p.hovered, [t](const Ref<SceneObject>& r) { return r.Get() == t || !r; });
  }
  p.pointerEnter = newEnter;
  for (SceneObject* t = newEnter; t && t != common; t = t->Parent()) {
    if (!t->IsAlive()) break;
    Execute<IPointerEnterHandler>(t, "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
    p.hovered.push_back(t);
  }
}

void EventSystem::ProcessPress(SceneObject* over) {
  PointerEventData& p = _pointer;
  p.pressed = true;
  p.eligibleForClick = true;
  p.delta = {};
  p.dragging = false;
  p.useDragThreshold = true;
  p.pressPosition = p.position;
  p.pointerPressRaycast = p.pointerCurrentRaycast;
  Input::SetPointer(p.position, true);
  Input::MarkDown();

  SceneObject* pressed =
      ExecuteHierarchy<IPointerDownHandler>(over, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
  // Without a down handler the click handler counts as pressed, since ProcessRelease sends a click
  // only to the object that was pressed.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
  const double now = _engine.Time();
  // Measures from press to press on the same object, with lastPress set at the release. Presses at
  // 1.0, 1.2 and 1.4 count 1, 2 and 3; one at 1.8 starts again at 1.
  if (pressed && pressed == p.lastPress.Get() && now - p.clickTime < 0.3) {
    ++p.clickCount;
  } else {
    p.clickCount = 1;
  }
  p.clickTime = now;
  p.pointerPress = pressed;
  p.rawPointerPress = over;
  SceneObject* drag = GetEventHandler<IDragHandler>(over);
  p.pointerDrag = drag;
  if (drag) {
    Execute<IInitializePotentialDragHandler>(drag, "OnInitializePotentialDrag",
                                             [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
  }
}

void EventSystem::ProcessDrag() {
  PointerEventData& p = _pointer;
  SceneObject* drag = p.pointerDrag.Get();
  if (!drag || !p.IsPointerMoving()) return;
  if (!p.dragging) {
    const float threshold = DragThresholdPixels();
    // Compares squares to avoid a root, and the limit itself counts: a move of (3, 4) at a
    // threshold of 5 gives 25 >= 25 and starts the drag.
    const bool far = !p.useDragThreshold || (p.position - p.pressPosition).SqrMagnitude() >= threshold * threshold;
    if (!far) return;
    Execute<IBeginDragHandler>(drag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
    p.dragging = true;
  }
  SceneObject* press = p.pointerPress.Get();
  // A button inside a draggable list gets its up as soon as the list starts to drag. Clearing
  // pointerPress keeps ProcessRelease from sending it a second one.
  if (press && press != p.pointerDrag.Get()) {
    Execute<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    p.eligibleForClick = false;
    p.pointerPress.Reset();
    p.rawPointerPress.Reset();
  }
  p.eligibleForClick = false;
  if (SceneObject* target = p.pointerDrag.Get()) {
    Execute<IDragHandler>(target, "OnDrag", [&](IDragHandler& h) { h.OnDrag(p); });
  }
}

void EventSystem::ProcessRelease(SceneObject* over) {
  PointerEventData& p = _pointer;
  p.pressed = false;
  Input::SetPointer(p.position, false);
  Input::MarkUp();
  SceneObject* press = p.pointerPress.Get();
  Execute<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
  SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
  // The press is read again because the up handler may have cleared it. A click also needs the
  // same click handler under the pointer and no drag since the press.
  if (press && p.pointerPress.Get() == press && press == clickHandler && p.eligibleForClick) {
    Execute<IPointerClickHandler>(press, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
  } else if (p.pointerDrag && p.dragging) {
    ExecuteHierarchy<IDropHandler>(over, "OnDrop", [&](IDropHandler& h) { h.OnDrop(p); });
  }
  p.eligibleForClick = false;
  // Kept for the click count of the next press, so it must be copied before pointerPress is reset.
  p.lastPress = p.pointerPress;
  p.pointerPress.Reset();
  p.rawPointerPress.Reset();
  if (SceneObject* drag = p.pointerDrag.Get(); drag && p.dragging) {
    Execute<IEndDragHandler>(drag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(p); });
  }
  // Cleared after OnEndDrag, so drop and end-drag handlers still see `dragging` as true.
  p.dragging = false;
  p.pointerDrag.Reset();
}

}  // namespace dm
