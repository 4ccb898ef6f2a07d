// Single-instance components: SingletonComponent<T> looks its instance up on demand, and
// SelfRegisteringSingleton<T> registers itself in a static `Singleton` when created.
#pragma once

#include <string>
#include <typeinfo>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/process_context.h"

namespace dm {

// Base for managers found through T::Instance(). A second active copy destroys its whole scene
// object when it is created. `_instance` is a Ref, so an instance left behind by an unloaded scene
// reads as none and the next search replaces it.
template <class T>
class SingletonComponent : public Component {
 public:
  static T* Instance() {
    // The remembered instance is process state: the process context's reset forgets it.
    static const bool hooked = (ProcessContext::Get().AddResetHook([] { _instance.Reset(); }), true);
    (void)hooked;
    if (!_instance && Engine::HasCurrent()) _instance = Engine::Current().FindFirstActive<T>();
    if (!_instance) Log::Warning(TypeNameOf() + "is nothing");
    return _instance.Get();
  }

  // The creation check; derived types that add their own Awake call it first.
  void CheckInstance() {
    T* found = Instance();
    if (found == static_cast<T*>(this)) return;
    const std::string survivor = found ? found->Owner().Name() : std::string("(none)");
    Log::Info(TypeNameOf() + " は既に他のGameObjectにアタッチされているため、コンポーネントを破棄しました。アタッチされているGameObjectは " +
              survivor + " です。");
    Destroy(&Owner());
  }

  void Awake() override { CheckInstance(); }

  // Forget the known instance (ProcessContext::Reset does this for every type).
  static void ResetForTests() { _instance.Reset(); }

 protected:
  static std::string TypeNameOf() { return DemangledTypeName(typeid(T)); }

 private:
  static inline Ref<T> _instance;
};

// Base for the stage flow, the line drawer, the wallet and the reward wrapper: T::Singleton.
template <class T>
class SelfRegisteringSingleton : public Component {
 public:
  static T* SingletonPtr() { return Singleton.Get(); }
  static inline Ref<T> Singleton;

 protected:
  // Returns false (and destroys this component's scene object) when a live instance exists.
  bool RegisterSingleton() {
    static const bool hooked = (ProcessContext::Get().AddResetHook([] { Singleton.Reset(); }), true);
    (void)hooked;
    if (Singleton) {
      Destroy(&Owner());
      return false;
    }
    Singleton = static_cast<T*>(this);
    return true;
  }
};

}  // namespace dm
