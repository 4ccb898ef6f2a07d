// The frame loop, lifecycle dispatch, scene loading, routines and delayed calls.
#include "platform/engine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace dm {
namespace {

// Engines nest: the latest one built is current, and the one it displaced waits in its _previous.
Engine* s_current = nullptr;
// Slack for comparing game times, so a deadline that rounding has put a hair after the current
// time still counts as reached instead of slipping a frame.
constexpr double kTimeEpsilon = 1e-6;

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// which is why ResumeRoutine tests it first.
std::string DescribeException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Builds log text such as "Mover on 'Player'". A null component reads as "engine", which is what
// calls added through Schedule have as owner.
std::string DescribeComponent(const Component* component) {
  if (!component) return "engine";
  std::string text = component->TypeName();
  if (component->OwnerPtr()) text += " on '" + component->OwnerPtr()->Name() + "'";
  return text;
}

}  // namespace

// ---- routine clock -------------------------------------------------------------------------

std::int64_t RoutineClock::Frame() { return s_current ? s_current->FrameCount() : 0; }
// Without an engine the clock answers zero or false, where Engine::Current would throw.
double RoutineClock::Time() { return s_current ? s_current->Time() : 0; }
bool RoutineClock::InEndOfFramePhase() { return s_current && s_current->Phase() == FramePhase::EndOfFrame; }

// ---- construction ----------------------------------------------------------------------------

Engine::Engine() : _previous(s_current) { s_current = this; }

// Every root goes through DestroyObject, survivors too, so OnDisable and OnDestroy run while this
// engine is still current. The list is copied because DestroyObject takes entries out of _roots. A
// root that a callback has already destroyed stays in the graveyard until FreeDestroyed, so its
// pointer in the copy can still be checked.
Engine::~Engine() {
  std::vector<SceneObject*> roots;
  for (auto& r : _roots) roots.push_back(r.get());
  for (SceneObject* r : roots) DestroyObject(r);
  FreeDestroyed();
  _routines.clear();
  if (s_current == this) s_current = _previous;
}

Engine& Engine::Current() {
  if (!s_current) throw std::logic_error("no engine is running");
  return *s_current;
}

bool Engine::HasCurrent() { return s_current != nullptr; }

// ---- exceptions ----------------------------------------------------------------------------

void Engine::SafeCall(const Component* component, const char* callback, const std::function<void()>& fn) {
  Guard(component, callback, fn);
}

// Call it only from inside a catch block: the text comes from std::current_exception, which is
// null elsewhere.
void Engine::LogCallbackFailure(const Component* component, const char* callback) {
  Log::Error("exception in " + DescribeComponent(component) + " " + callback + ": " +
             DescribeException(std::current_exception()));
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = object.get();
  if (parent) {
    raw->_parent = parent;
    // A child born under an inactive parent starts inactive, so its components are not woken until
    // it becomes active.
    raw->_activeInHierarchy = parent->_activeInHierarchy;
    parent->_children.push_back(std::move(object));
  } else {
    _roots.push_back(std::move(object));
  }
  RectTransform::Touch();
  return raw;
}

// The flag sits on the root because CarryOutSceneLoad decides per root. Marking a child therefore
// keeps its whole tree.
void Engine::MarkSurvivor(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->_parent) root = root->_parent;
  root->_survivor = true;
}

bool Engine::IsSurvivor(const SceneObject* object) const {
  if (!object) return false;
  const SceneObject* root = object;
  while (root->_parent) root = root->_parent;
  return root->_survivor;
}

SceneObject* Engine::FindObject(std::string_view name, bool activeOnly) const {
  for (const auto& root : _roots) {
    if (!root->IsAlive()) continue;
    if (SceneObject* found = root->FindDeep(name, !activeOnly)) return found;
  }
  return nullptr;
}

// Destroyed components stay in _components until FreeDestroyed, so the size of the list would
// count too many.
int Engine::LiveComponentCount() const {
  return static_cast<int>(std::count_if(_components.begin(), _components.end(),
                                        [](const Component* c) { return c->IsAlive(); }));
}

// Hands ownership to the caller before erasing the slot, so the object outlives its removal. If it
// is not found among its siblings, out is left as it was.
void Engine::RemoveFromContainer(SceneObject* object, std::unique_ptr<SceneObject>& out) {
  auto& siblings = object->_parent ? object->_parent->_children : _roots;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (it->get() == object) {
      out = std::move(*it);
      siblings.erase(it);
      RectTransform::Touch();
      return;
    }
  }
}

// The object leaves the tree first, so searches from the roots no longer meet it while its
// callbacks run. It is marked destroyed only after they have all run; until then _destroying turns
// away a second call made from inside them. The memory is kept in _graveyard until FreeDestroyed,
// since the caller may be running in one of the object's own components.
void Engine::DestroyObject(SceneObject* object) {
  if (!object || !object->IsAlive() || object->_destroying) return;
  std::unique_ptr<SceneObject> owned;
  RemoveFromContainer(object, owned);
  DestroyRecursive(object);
  object->MarkDestroyedRecursive();
  if (owned) _graveyard.push_back(std::move(owned));
  _componentsDirty = true;
}

// The object's own components end before those of its children.
void Engine::DestroyRecursive(SceneObject* object) {
  object->_destroying = true;
  for (size_t i = 0; i < object->_components.size(); ++i) {
    Component* c = object->_components[i].get();
    if (c->IsAlive()) EndComponent(c);
  }
  // Subscriptions tied to the object end with it, whether or not it ever woke up.
  object->_subscriptions.Clear();
  // The size is read again on each pass, so a child that a callback creates under this object is
  // appended and still torn down.
  for (size_t i = 0; i < object->_children.size(); ++i) DestroyRecursive(object->_children[i].get());
}

// The flag is cleared before OnDisable so that re-entry cannot send it twice. A component that
// never woke gets no OnDestroy. Marking comes last, so both callbacks still see a live component.
void Engine::EndComponent(Component* c) {
  if (c->_enabledCalled) {
    c->_enabledCalled = false;
    Guard(c, "OnDisable", [c] { c->OnDisable(); });
  }
  if (c->_awoken) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  StopRoutinesOf(c);
  c->MarkDestroyed();
}

void Engine::DestroyComponent(Component* component) {
  if (!component || !component->IsAlive()) return;
  Component* c = component;
  EndComponent(c);
  auto& list = c->_owner->_components;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      // Parked rather than deleted: a component may destroy itself from its own method, and
      // _components still holds a raw pointer to it until FreeDestroyed.
      _componentGraveyard.push_back(std::move(*it));
      list.erase(it);
      break;
    }
  }
  _componentsDirty = true;
}

// ---- lifecycle dispatch ----------------------------------------------------------------------

void Engine::RegisterComponent(Component* component) {
  _components.push_back(component);
  if (_batchDepth > 0) {
    _pendingAwake.push_back(component);
  } else {
    ActivateNewComponent(component);
  }
}

// Does nothing for a component on an inactive object; it stays unwoken until OnComponentActivated
// is called for it later.
void Engine::ActivateNewComponent(Component* component) {
  if (component->IsAlive() && component->_owner->ActiveInHierarchy()) OnComponentActivated(component);
}

// Only the outermost close wakes anything: with two batches open the first call takes the depth
// from 2 to 1 and returns, the second reaches 0 and runs the list. An unmatched call at depth 0 is
// ignored.
void Engine::EndCreationBatch() {
  if (_batchDepth == 0 || --_batchDepth > 0) return;
  std::vector<Component*> pending;
  // Taken out before the loop because an Awake may open and close a batch of its own, which fills
  // and drains _pendingAwake again.
  pending.swap(_pendingAwake);
  for (Component* c : pending) ActivateNewComponent(c);
}

// Awake runs once, even for a disabled component; OnEnable and the place in the Start queue also
// need _enabled. Each flag is set before its callback, so a nested activation does not repeat it.
void Engine::OnComponentActivated(Component* c) {
  if (!c->_awoken) {
    c->_awoken = true;
    Guard(c, "Awake", [c] { c->Awake(); });
    // Awake may have destroyed the component or switched its object off, and OnEnable must not
    // follow then.
    if (!c->IsAlive() || !c->_owner->ActiveInHierarchy()) return;
  }
  if (c->_enabled && !c->_enabledCalled) {
    c->_enabledCalled = true;
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
    if (!c->IsAlive()) return;
  }
  // _queuedForStart keeps a component that is switched off and on before its Start from entering
  // the queue twice.
  if (c->_enabled && !c->_started && !c->_queuedForStart) {
    c->_queuedForStart = true;
    _pendingStart.push_back(c);
  }
}

// OnDisable is sent only to match an earlier OnEnable, so a component that was never enabled hears
// nothing.
void Engine::OnComponentDeactivated(Component* c) {
  if (c->_enabledCalled) {
    c->_enabledCalled = false;
    Guard(c, "OnDisable", [c] { c->OnDisable(); });
  }
  // Routines end with their object's activity, not with the component's enabled flag.
  if (c->IsAlive() && !c->_owner->ActiveInHierarchy()) StopRoutinesOf(c);
}

template <class Fn>
void Engine::ForEachSystem(Fn&& fn) {
  // By index: systems are added and removed between frames, so no copy of the list is needed.
  for (size_t i = 0; i < _systems.size(); ++i) fn(*_systems[i]);
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { _sceneBuilders[name] = std::move(builder); }

// Only the name is stored, so of several requests before the load the last one wins.
void Engine::LoadScene(const std::string& name) { _pendingScene = name; }

void Engine::CarryOutSceneLoad() {
  if (_pendingScene.empty()) return;
  // The request is cleared before the builder runs, so a builder that calls LoadScene itself
  // queues another load for the next frame.
  const std::string name = std::move(_pendingScene);
  _pendingScene.clear();
  auto it = _sceneBuilders.find(name);
  // An unknown name is caught before anything is destroyed, so the current scene stays as it is.
  if (it == _sceneBuilders.end()) {
    Log::Error("cannot load scene '" + name + "': no such scene");
    return;
  }
  // Gathered first because DestroyObject erases from _roots, which would break a loop over it.
  std::vector<SceneObject*> doomed;
  for (auto& root : _roots) {
    if (!root->_survivor) doomed.push_back(root.get());
  }
  for (SceneObject* root : doomed) DestroyObject(root);
  ForEachSystem([](EngineSystem& s) { s.OnSceneUnloaded(); });
  _activeScene = name;
  Log::Info("loading scene " + name);
  // Closes when the function returns, after the try block. Components thus wake once the builder
  // is through, and those made before a builder's std::exception still wake.
  CreationBatch batch(*this);
  try {
    it->second(*this);
  } catch (const std::exception& e) {
    Log::Error("building scene '" + name + "' failed: " + e.what());
  }
}

// ---- systems and app events --------------------------------------------------------------------

void Engine::AddSystem(EngineSystem* system) {
  // Adding a system twice has no effect. The list holds plain pointers and owns nothing, so a
  // system must be removed before it is freed.
  if (std::find(_systems.begin(), _systems.end(), system) == _systems.end()) _systems.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(_systems, system); }


// Disabled components are told too, as long as they are awake and their object is active. The
// count is fixed up front, so components created by a callback are left out.
void Engine::SendApplicationPause(bool paused) {
  const size_t n = _components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _components[i];
    if (!c->IsAlive() || !c->_awoken || !c->_owner->ActiveInHierarchy()) continue;
    Guard(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

// ---- routines --------------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner || !owner->IsAlive() || !owner->_owner->ActiveInHierarchy()) {
    Log::Warning("routine not started: " + DescribeComponent(owner) + " is inactive or destroyed");
    return {};
  }
  // Entries are held by pointer so that their address survives growth of _routines: the routine
  // may start others while it runs, and ResumeRoutine still uses its entry afterwards.
  auto entry = std::make_unique<RoutineEntry>();
  entry->control = std::make_shared<RoutineControl>();
  entry->root = std::move(routine);
  entry->root.RawHandle().promise().control = entry->control.get();
  entry->control->leaf = entry->root.RawHandle();
  entry->ownerLife = owner->Life();
  entry->owner = owner;
  RoutineHandle handle(entry->control);
  RoutineEntry* raw = entry.get();
  _routines.push_back(std::move(entry));
  // The first stretch runs right here, up to the first wait, so a short routine can be finished
  // before the caller gets its handle.
  ResumeRoutine(*raw);
  return handle;
}

// The old wait is wiped before resuming, so whatever wait is found afterwards was set by this
// stretch. An exception is kept in the root's promise and is logged once the root is done.
void Engine::ResumeRoutine(RoutineEntry& entry) {
  RoutineControl& control = *entry.control;
  control.wait = WaitKind::None;
  control.until = nullptr;
  std::coroutine_handle<> leaf = control.leaf;
  leaf.resume();
  if (entry.root.Done()) {
    control.done = true;
    if (auto error = entry.root.RawHandle().promise().error) {
      Log::Error("exception in " + DescribeComponent(entry.owner) + " routine: " + DescribeException(error));
    }
  }
}

// Only flags the entries. It can be called from a routine that is running, so they are erased
// later, in RunRoutines or FreeDestroyed.
void Engine::StopRoutinesOf(const Component* owner) {
  for (auto& entry : _routines) {
    if (entry->owner == owner) entry->control->stopped = true;
  }
}

int Engine::ActiveRoutineCount() const {
  return static_cast<int>(std::count_if(_routines.begin(), _routines.end(), [](const auto& e) {
    return !e->control->done && !e->control->stopped && e->ownerLife->alive;
  }));
}

// Called twice a frame: once for frame, time and condition waits, once for end-of-frame waits.
// Routines started during the pass lie beyond n and wait for a later one; erasing is left to the
// end so the indices hold.
void Engine::RunRoutines(bool endOfFrame) {
  const size_t n = _routines.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = _routines[i].get();
    RoutineControl& c = *e->control;
    if (c.done || c.stopped) continue;
    // Liveness comes first: the owner pointer may be followed only while the flag says alive.
    if (!e->ownerLife->alive || !e->owner->_owner->ActiveInHierarchy()) {
      c.stopped = true;
      continue;
    }
    bool ready = false;
    if (endOfFrame) {
      // The frame test includes the recorded frame itself, while the waits below need a later one.
      ready = c.wait == WaitKind::EndOfFrame && _frameCount >= c.frame;
    } else {
      switch (c.wait) {
        case WaitKind::NextFrame: ready = _frameCount > c.frame; break;
        // A wait of zero seconds therefore still takes one frame.
        case WaitKind::Seconds: ready = _frameCount > c.frame && _time + kTimeEpsilon >= c.untilTime; break;
        case WaitKind::Until:
          if (_frameCount > c.frame) {
            try {
              // An empty condition counts as met. One that throws ends the routine, so the error
              // is logged once and not every frame.
              ready = !c.until || c.until();
            } catch (...) {
              LogCallbackFailure(e->owner, "routine wait condition");
              c.stopped = true;
            }
          }
          break;
        default: break;
      }
    }
    if (ready) ResumeRoutine(*e);
  }
  std::erase_if(_routines, [](const std::unique_ptr<RoutineEntry>& e) {
    return e->control->done || e->control->stopped;
  });
}

// ---- delayed calls ---------------------------------------------------------------------------

void Engine::AddDelayedCall(Component* owner, float seconds, std::function<void()> fn, std::string label) {
  if (!owner || !owner->IsAlive()) return;
  // The frame number is stored so that a zero delay runs in the next frame at the earliest, never
  // in the one that asked for it.
  _delayedCalls.push_back({owner->Life(), owner, _time + seconds, _frameCount, std::move(fn), std::move(label)});
}

void Engine::Schedule(float seconds, std::function<void()> fn, std::shared_ptr<Liveness> life) {
  // A call without a flag gets one of its own, so RunDelayedCalls can read ownerLife without a
  // null test.
  if (!life) life = std::make_shared<Liveness>();
  _delayedCalls.push_back({std::move(life), nullptr, _time + seconds, _frameCount, std::move(fn), "scheduled call"});
}

// The list is swapped out because a running call may add others, which would move the elements
// under the loop. Due calls run in list order, not by due time, and those of a dead owner are
// dropped unrun.
void Engine::RunDelayedCalls() {
  std::vector<DelayedCall> calls;
  calls.swap(_delayedCalls);
  std::vector<DelayedCall> waiting;
  for (auto& call : calls) {
    if (!call.ownerLife->alive) continue;
    if (_frameCount > call.frame && _time + kTimeEpsilon >= call.due) {
      Guard(call.owner, call.label.c_str(), call.fn);
    } else {
      waiting.push_back(std::move(call));
    }
  }
  // Calls added while running come after the ones still waiting.
  for (auto& added : _delayedCalls) waiting.push_back(std::move(added));
  _delayedCalls = std::move(waiting);
}

// ---- the frame ---------------------------------------------------------------------------------

void Engine::AdvanceTime(float deltaTime) {
  ++_frameCount;
  if (_fixedFps > 0) {
    _deltaTime = 1.0f / _fixedFps;
    _time = static_cast<double>(_frameCount - 1) / _fixedFps;
  } else {
    _deltaTime = std::clamp(deltaTime, 0.0f, kMaxDeltaTime);
    if (_frameCount > 1) _time += _deltaTime;
  }
}

// Catches up in steps of 0.02: with _fixedTime at 0.02 and _time at 0.05 it runs the steps for
// 0.02 and 0.04, then stops at 0.06. A frame may run several steps or none.
void Engine::RunFixedUpdates() {
  while (_fixedTime <= _time + kTimeEpsilon) {
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = _components[i];
      if (c->_started && c->IsActiveAndEnabled()) Guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
    _fixedTime += kFixedDeltaTime;
  }
}

// The size is read again each time, so a component that a Start creates is started in the same
// pass. One that is inactive now just leaves the queue; with its flag cleared, the next activation
// can queue it again.
void Engine::RunStarts() {
  for (size_t i = 0; i < _pendingStart.size(); ++i) {
    Component* c = _pendingStart[i];
    c->_queuedForStart = false;
    if (c->_started || !c->IsActiveAndEnabled()) continue;
    c->_started = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  _pendingStart.clear();
}

// Comes after RunStarts, so a component gets its first Update in the frame of its Start. One
// queued during this pass waits for the next frame.
void Engine::RunUpdates() {
  const size_t n = _components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _components[i];
    if (c->_started && c->IsActiveAndEnabled()) Guard(c, "Update", [c] { c->Update(); });
  }
}

void Engine::RunLateUpdates() {
  const size_t n = _components.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _components[i];
    if (c->_started && c->IsActiveAndEnabled()) Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
}

// The raw pointer lists are filtered before the graveyards are emptied, because the filters read
// IsAlive through those pointers.
void Engine::FreeDestroyed() {
  std::erase_if(_routines, [](const std::unique_ptr<RoutineEntry>& e) {
    return e->control->done || e->control->stopped || !e->ownerLife->alive;
  });
  if (_componentsDirty) {
    std::erase_if(_components, [](const Component* c) { return !c->IsAlive(); });
    std::erase_if(_pendingStart, [](const Component* c) { return !c->IsAlive(); });
    std::erase_if(_pendingAwake, [](const Component* c) { return !c->IsAlive(); });
    _componentsDirty = false;
  }
  _graveyard.clear();
  _componentGraveyard.clear();
}

// _phase is set before each stage because Phase and RoutineClock::InEndOfFramePhase report it to
// code running inside. A LoadScene made after the SceneLoad stage waits for the next frame.
void Engine::Step(float deltaTime) {
  _phase = FramePhase::Time;
  AdvanceTime(deltaTime);
  _phase = FramePhase::SceneLoad;
  CarryOutSceneLoad();
  _phase = FramePhase::Posted;
  MainThread::RunPending();
  _phase = FramePhase::FixedUpdate;
  RunFixedUpdates();
  _phase = FramePhase::Start;
  RunStarts();
  _phase = FramePhase::Input;
  ForEachSystem([&](EngineSystem& s) { s.OnInput(); });
  _phase = FramePhase::Update;
  RunUpdates();
  _phase = FramePhase::DelayedCalls;
  RunDelayedCalls();
  _phase = FramePhase::Routines;
  RunRoutines(false);
  _phase = FramePhase::Animate;
  ForEachSystem([&](EngineSystem& s) { s.OnAnimate(_deltaTime); });
  _phase = FramePhase::LateUpdate;
  RunLateUpdates();
  _phase = FramePhase::Render;
  ForEachSystem([&](EngineSystem& s) { s.OnLayoutAndRender(); });
  _phase = FramePhase::EndOfFrame;
  RunRoutines(true);
  _phase = FramePhase::Present;
  ForEachSystem([&](EngineSystem& s) { s.OnPresent(); });
  // Freed last, so pointers to anything destroyed during the frame stay readable until all stages
  // are over.
  FreeDestroyed();
  _phase = FramePhase::Idle;
}

}  // namespace dm
