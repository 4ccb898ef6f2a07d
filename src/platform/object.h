// Liveness shared by scene objects and components, and Ref<T>, the only way to hold what you don't own.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace dm {

struct Liveness {
  bool alive = true;
};

// Thrown when code dereferences a Ref whose target is gone; the engine catches it and logs it.
class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  Object() : _life(std::make_shared<Liveness>()) {}
  virtual ~Object() { _life->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return _life->alive; }
  const std::shared_ptr<Liveness>& Life() const { return _life; }

 protected:
  void MarkDestroyed() { _life->alive = false; }

 private:
  std::shared_ptr<Liveness> _life;
};

// A non-owning reference that reads as empty once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit on purpose, like a pointer
  Ref(T* target) : _ptr(target), _life(target ? target->Life() : nullptr) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : _ptr(other.Get()), _life(_ptr ? other.LifeHandle() : nullptr) {}  // NOLINT

  T* Get() const { return (_life && _life->alive) ? _ptr : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  template <class U>
  bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

  void Reset() { *this = Ref(); }
  const std::shared_ptr<Liveness>& LifeHandle() const { return _life; }

 private:
  T* Checked() const {
    T* target = Get();
    if (!target) throw MissingReferenceError("reference to a destroyed or unset object");
    return target;
  }

  T* _ptr = nullptr;
  std::shared_ptr<Liveness> _life;
};

// Reference to a dynamically typed target; empty when the cast fails.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace dm
