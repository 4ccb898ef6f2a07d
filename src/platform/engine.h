// The engine: owns the scene tree, runs the lifecycle and the frame order, time, routines and delayed calls.
//
// One frame (Engine::Step):
//   1 advance time            2 carry out a requested scene load     3 run work posted to the main thread
//   4 FixedUpdate steps       5 Start of components not yet started  6 input systems (event system)
//   7 Update                  8 due delayed calls                    9 routines waiting for a frame / seconds / a condition
//  10 animation systems (tweens, animators, particles, video)       11 LateUpdate
//  12 layout and render systems                                      13 routines waiting for the end of the frame
//  14 present systems (window / screenshot), then free destroyed objects
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace dm {

// A subsystem hooked into fixed points of the frame (the UI event system, tweens, the renderer...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}
  virtual void OnAnimate(float deltaTime) { (void)deltaTime; }
  virtual void OnLayoutAndRender() {}
  virtual void OnPresent() {}
  // Called after a scene's objects were unloaded, before the next scene is built.
  virtual void OnSceneUnloaded() {}
};

enum class FramePhase {
  Idle, Time, SceneLoad, Posted, FixedUpdate, Start, Input, Update, DelayedCalls, Routines,
  Animate, LateUpdate, Render, EndOfFrame, Present
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaxDeltaTime = 0.1f;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the game runs in (the most recently constructed live one).
  static Engine& Current();
  static bool HasCurrent();

  // --- frame ---
  // Runs one frame that advances game time by `deltaTime` seconds.
  void Step(float deltaTime);
  // Headless: game time is exactly frameCount / fps, free of accumulated rounding.
  void SetFixedFrameRate(float fps) { _fixedFps = fps; }
  FramePhase Phase() const { return _phase; }

  // --- time ---
  double Time() const { return _time; }
  float DeltaTime() const { return _deltaTime; }
  std::int64_t FrameCount() const { return _frameCount; }
  double FixedTime() const { return _fixedTime; }

  // --- objects ---
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Marks the root of `object` to survive scene loads.
  void MarkSurvivor(SceneObject* object);
  bool IsSurvivor(const SceneObject* object) const;
  void DestroyObject(SceneObject* object);
  void DestroyComponent(Component* component);
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
  // First object with the name in the loaded scenes, depth-first from the roots in order.
  SceneObject* FindObject(std::string_view name, bool activeOnly = true) const;

  // First active component of type T in the loaded scenes, in creation order.
  template <class T>
  T* FindFirstActive() const {
    for (Component* c : _components) {
      if (!c->IsAlive() || !c->_owner->ActiveInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAllActive() const {
    std::vector<T*> out;
    for (Component* c : _components) {
      if (!c->IsAlive() || !c->_owner->ActiveInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  int LiveComponentCount() const;

  // Components created while a batch is open get Awake/OnEnable when the outermost batch closes,
  // in creation order, so builders can wire fields first (as a scene file would).
  void BeginCreationBatch() { ++_batchDepth; }
  void EndCreationBatch();

  // --- scenes ---
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return _sceneBuilders.count(name) > 0; }
  // Registered scene names in alphabetical order (for messages that list them).
  std::vector<std::string> SceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : _sceneBuilders) names.push_back(name);
    return names;
  }
  // Requests a load; it happens at step 2 of the next frame (or of this one, if not yet past it).
  void LoadScene(const std::string& name);
  const std::string& ActiveSceneName() const { return _activeScene; }
  bool SceneLoadPending() const { return !_pendingScene.empty(); }

  // --- systems ---
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  // --- app events ---
  void SendApplicationPause(bool paused);
  bool QuitRequested() const { return _quitRequested; }
  void RequestQuit() { _quitRequested = true; }

  // --- routines and delayed calls (used by Component) ---
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutinesOf(const Component* owner);
  void AddDelayedCall(Component* owner, float seconds, std::function<void()> fn, std::string label);
  // A delayed call tied to a liveness flag instead of a component (reactive Delay, services).
  void Schedule(float seconds, std::function<void()> fn, std::shared_ptr<Liveness> life);
  int ActiveRoutineCount() const;

  // Runs a callback of a component, logging any exception instead of passing it on.
  static void SafeCall(const Component* component, const char* callback, const std::function<void()>& fn);
  template <class Fn>
  static void Guard(const Component* component, const char* callback, Fn&& fn) {
    try {
      fn();
    } catch (...) {
      LogCallbackFailure(component, callback);
    }
  }
  static void LogCallbackFailure(const Component* component, const char* callback);

 private:
  friend class SceneObject;
  friend class Component;

  struct RoutineEntry {
    Routine root;
    std::shared_ptr<RoutineControl> control;
    std::shared_ptr<Liveness> ownerLife;
    Component* owner = nullptr;
  };
  struct DelayedCall {
    std::shared_ptr<Liveness> ownerLife;
    Component* owner = nullptr;
    double due = 0;
    std::int64_t frame = 0;
    std::function<void()> fn;
    std::string label;
  };

  void RegisterComponent(Component* component);
  void OnComponentActivated(Component* component);
  void OnComponentDeactivated(Component* component);
  void ActivateNewComponent(Component* component);
  void RemoveFromContainer(SceneObject* object, std::unique_ptr<SceneObject>& out);
  void DestroyRecursive(SceneObject* object);
  // OnDisable (if enabled), OnDestroy (if awake), routines stopped, marked destroyed.
  void EndComponent(Component* component);
  void ResumeRoutine(RoutineEntry& entry);

  void AdvanceTime(float deltaTime);
  void CarryOutSceneLoad();
  void RunFixedUpdates();
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunDelayedCalls();
  void RunRoutines(bool endOfFrame);
  void FreeDestroyed();
  template <class Fn>
  void ForEachSystem(Fn&& fn);

  Engine* _previous = nullptr;
  std::vector<std::unique_ptr<SceneObject>> _roots;
  std::vector<Component*> _components;          // every live component, in creation order
  std::vector<Component*> _pendingAwake;        // created inside an open creation batch
  std::vector<Component*> _pendingStart;
  std::vector<std::unique_ptr<SceneObject>> _graveyard;
  std::vector<std::unique_ptr<Component>> _componentGraveyard;
  bool _componentsDirty = false;
  int _batchDepth = 0;

  std::vector<std::unique_ptr<RoutineEntry>> _routines;
  std::vector<DelayedCall> _delayedCalls;
  std::vector<EngineSystem*> _systems;

  std::map<std::string, SceneBuilder> _sceneBuilders;
  std::string _activeScene;
  std::string _pendingScene;

  double _time = 0;
  float _deltaTime = 0;
  std::int64_t _frameCount = 0;
  double _fixedTime = 0;
  float _fixedFps = 0;
  FramePhase _phase = FramePhase::Idle;
  bool _quitRequested = false;
};

// Scoped creation batch: components created inside wake up together when it closes.
class CreationBatch {
 public:
  explicit CreationBatch(Engine& engine) : _engine(engine) { _engine.BeginCreationBatch(); }
  ~CreationBatch() { _engine.EndCreationBatch(); }
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;

 private:
  Engine& _engine;
};

// Game-time accessors for components (read from the current engine).
struct Time {
  static float deltaTime() { return Engine::Current().DeltaTime(); }
  static double time() { return Engine::Current().Time(); }
  static std::int64_t frameCount() { return Engine::Current().FrameCount(); }
  static float fixedDeltaTime() { return Engine::kFixedDeltaTime; }
};

}  // namespace dm
