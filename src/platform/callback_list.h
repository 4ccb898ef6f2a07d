// A multicast callback: adding appends, raising runs the listeners in the order they were added.
#pragma once

#include <functional>
#include <vector>

namespace dm {

template <class... Args>
class CallbackList {
 public:
  using Listener = std::function<void(Args...)>;

  void Add(Listener listener) { _listeners.push_back(std::move(listener)); }
  CallbackList& operator+=(Listener listener) {
    Add(std::move(listener));
    return *this;
  }
  void Clear() { _listeners.clear(); }
  int Count() const { return static_cast<int>(_listeners.size()); }
  bool Empty() const { return _listeners.empty(); }

  // Listeners added while raising are not run by this raise.
  void Invoke(Args... args) const {
    const std::vector<Listener> snapshot = _listeners;
    for (const auto& listener : snapshot) {
      if (listener) listener(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  std::vector<Listener> _listeners;
};

}  // namespace dm
