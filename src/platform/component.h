// Base of every behaviour: lifecycle callbacks, frame routines and delayed calls.
#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace dm {

class Engine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Owner() const { return *_owner; }
  SceneObject* OwnerPtr() const { return _owner; }
  RectTransform& Transform() const { return _owner->Transform(); }
  Engine& GetEngine() const { return _owner->GetEngine(); }
  const std::string& Name() const { return _owner->Name(); }

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return _enabled && _owner && _owner->ActiveInHierarchy() && IsAlive(); }
  bool HasStarted() const { return _started; }

  // The type's readable name (for logs and scene dumps).
  virtual std::string TypeName() const;

  // Lifecycle, called by the engine (see the frame order in docs/architecture.md).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }

  // Runs `routine` now up to its first wait; it then continues across frames.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
  void StopAllRoutines();

  // Runs `fn` once after `seconds` of game time, unless this component is destroyed first.
  void Invoke(float seconds, std::function<void()> fn, std::string label = "Invoke");
  template <class C>
  void InvokeAfter(float seconds, void (C::*method)()) {
    C* self = static_cast<C*>(this);
    Invoke(seconds, [self, method] { (self->*method)(); }, "InvokeAfter");
  }

 private:
  friend class SceneObject;
  friend class Engine;

  SceneObject* _owner = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable ran without a matching OnDisable
  bool _queuedForStart = false;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : _components) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : _children) {
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  CollectComponents<T>(out, includeInactive);
  return out;
}

template <class T>
void SceneObject::CollectComponents(std::vector<T*>& out, bool includeInactive) {
  if (!includeInactive && !_activeInHierarchy) return;
  for (const auto& c : _components) {
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
  }
  for (const auto& child : _children) child->CollectComponents<T>(out, includeInactive);
}

// Destroys a scene object (with its children) or a single component. Takes effect at once for
// liveness and callbacks; memory is freed at the end of the frame.
void Destroy(SceneObject* object);
// "StageManager" for dm::StageManager: readable type names for logs.
std::string DemangledTypeName(const std::type_info& type);
void Destroy(Component* component);

}  // namespace dm
