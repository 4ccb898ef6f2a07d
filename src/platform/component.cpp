// Component helpers that reach into the engine.
#include "platform/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/engine.h"

namespace dm {

// typeid on a polymorphic object yields its dynamic type, so derived classes get their own name
// without overriding this.
std::string Component::TypeName() const { return DemangledTypeName(typeid(*this)); }

std::string DemangledTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  // __cxa_demangle allocates with malloc; the text was copied into name first, and free accepts
  // null.
  std::free(demangled);
  for (const std::string prefix : {"(anonymous namespace)::", "dm::"}) {
    // Removes every occurrence, also inside template arguments: "dm::A<dm::B>" becomes "A<B>".
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix)) name.erase(at, prefix.size());
  }
  return name;
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The flag is already stored, but the engine is told only when the owner is active and the
  // component alive.
  if (!_owner || !_owner->ActiveInHierarchy() || !IsAlive()) return;
  if (enabled) {
    GetEngine().OnComponentActivated(this);
  } else {
    GetEngine().OnComponentDeactivated(this);
  }
}

// The engine is reached through _owner, still null in a component's constructor, so no routine can
// start there.
RoutineHandle Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(this, std::move(routine)); }

void Component::StopAllRoutines() { GetEngine().StopRoutinesOf(this); }

void Component::Invoke(float seconds, std::function<void()> fn, std::string label) {
  GetEngine().AddDelayedCall(this, seconds, std::move(fn), std::move(label));
}

void Destroy(SceneObject* object) {
  if (object && object->IsAlive()) object->GetEngine().DestroyObject(object);
}

void Destroy(Component* component) {
  if (component && component->IsAlive()) component->GetEngine().DestroyComponent(component);
}

}  // namespace dm
