// Reactive streams: Subject, ReactiveProperty, ReactiveCollection, Subscription, and the operators
// First, Pairwise, Select and Delay. Everything runs synchronously on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace dm {

class SceneObject;

// The payload of a value-less event.
struct Unit {
  bool operator==(const Unit&) const = default;
};

// Ends a subscription when disposed or destroyed. Move-only.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> dispose) : _dispose(std::move(dispose)) {}
  Subscription(Subscription&& other) noexcept : _dispose(std::exchange(other._dispose, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Dispose();
      _dispose = std::exchange(other._dispose, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Dispose(); }

  void Dispose() {
    if (auto fn = std::exchange(_dispose, nullptr)) fn();
  }
  bool Active() const { return static_cast<bool>(_dispose); }
  // Hands the subscription to `object`: it ends when the object is destroyed.
  void AddTo(SceneObject* object);

 private:
  std::function<void()> _dispose;
};

// Keeps several subscriptions and ends them together.
class CompositeSubscription {
 public:
  void Add(Subscription s) { _items.push_back(std::move(s)); }
  void Clear() { _items.clear(); }
  int Count() const { return static_cast<int>(_items.size()); }

 private:
  std::vector<Subscription> _items;
};

// Schedules fn after `seconds` of game time on the current engine; skipped if `life` has ended.
void ScheduleAfter(float seconds, std::function<void()> fn, std::shared_ptr<Liveness> life);

template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;
  using SubscribeFn = std::function<Subscription(Observer)>;

  Observable() = default;
  explicit Observable(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}

  Subscription Subscribe(Observer observer) const {
    return _subscribe ? _subscribe(std::move(observer)) : Subscription();
  }
  // For value-less streams: a handler without arguments.
  Subscription Subscribe(std::function<void()> handler) const
    requires std::is_same_v<T, Unit>
  {
    return Subscribe([h = std::move(handler)](const Unit&) { h(); });
  }

  // Only the first value, then the subscription ends by itself.
  Observable<T> First() const {
    auto source = *this;
    return Observable<T>([source](Observer observer) {
      auto done = std::make_shared<bool>(false);
      auto inner = std::make_shared<Subscription>();
      *inner = source.Subscribe([done, inner, observer](const T& value) {
        if (*done) return;
        *done = true;
        observer(value);
        inner->Dispose();
      });
      if (*done) inner->Dispose();
      return Subscription([done, inner] {
        *done = true;
        inner->Dispose();
      });
    });
  }

  template <class F>
  auto Select(F map) const -> Observable<std::decay_t<decltype(map(std::declval<const T&>()))>> {
    using R = std::decay_t<decltype(map(std::declval<const T&>()))>;
    auto source = *this;
    return Observable<R>([source, map](typename Observable<R>::Observer observer) {
      return source.Subscribe([map, observer](const T& value) { observer(map(value)); });
    });
  }

  // Each value together with the one before it, from the second value on.
  Observable<std::pair<T, T>> Pairwise() const {
    auto source = *this;
    return Observable<std::pair<T, T>>([source](typename Observable<std::pair<T, T>>::Observer observer) {
      auto previous = std::make_shared<std::optional<T>>();
      return source.Subscribe([previous, observer](const T& value) {
        if (*previous) observer({**previous, value});
        *previous = value;
      });
    });
  }

  // Each value `seconds` of game time later; values still in flight are dropped on dispose.
  Observable<T> Delay(float seconds) const {
    auto source = *this;
    return Observable<T>([source, seconds](Observer observer) {
      auto life = std::make_shared<Liveness>();
      auto inner = std::make_shared<Subscription>(source.Subscribe([seconds, observer, life](const T& value) {
        ScheduleAfter(seconds, [observer, value] { observer(value); }, life);
      }));
      return Subscription([life, inner] {
        life->alive = false;
        inner->Dispose();
      });
    });
  }

 private:
  SubscribeFn _subscribe;
};

// Publishes each value to the current subscribers, synchronously, in subscription order.
template <class T>
class Subject {
 public:
  Subject() : _state(std::make_shared<State>()) {}

  void OnNext(const T& value) const {
    const auto snapshot = _state->observers;
    for (const auto& entry : snapshot) {
      if (entry->active) entry->fn(value);
    }
  }
  void OnNext() const
    requires std::is_same_v<T, Unit>
  {
    OnNext(Unit{});
  }

  Subscription Subscribe(typename Observable<T>::Observer observer) const { return Add(_state, std::move(observer)); }
  Subscription Subscribe(std::function<void()> handler) const
    requires std::is_same_v<T, Unit>
  {
    return Subscribe([h = std::move(handler)](const Unit&) { h(); });
  }

  Observable<T> AsObservable() const {
    std::weak_ptr<State> weak = _state;
    return Observable<T>([weak](typename Observable<T>::Observer observer) {
      auto state = weak.lock();
      return state ? Add(state, std::move(observer)) : Subscription();
    });
  }
  int ObserverCount() const { return static_cast<int>(_state->observers.size()); }

 private:
  struct Entry {
    typename Observable<T>::Observer fn;
    bool active = true;
  };
  struct State {
    std::vector<std::shared_ptr<Entry>> observers;
  };

  static Subscription Add(const std::shared_ptr<State>& state, typename Observable<T>::Observer observer) {
    auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
    state->observers.push_back(entry);
    std::weak_ptr<State> weak = state;
    return Subscription([weak, entry] {
      entry->active = false;
      if (auto s = weak.lock()) std::erase(s->observers, entry);
    });
  }

  std::shared_ptr<State> _state;
};

// A value holder: a new subscriber gets the current value at once, then every change to a different value.
template <class T>
class ReactiveProperty {
 public:
  ReactiveProperty() : _state(std::make_shared<State>()) {}
  explicit ReactiveProperty(T initial) : _state(std::make_shared<State>()) { _state->value = std::move(initial); }

  const T& Value() const { return _state->value; }
  void SetValue(T value) {
    if (value == _state->value) return;
    SetValueAndForceNotify(std::move(value));
  }
  // Assigns and notifies even when the value compares equal (for holders of whole maps).
  void SetValueAndForceNotify(T value) {
    _state->value = std::move(value);
    _state->changes.OnNext(_state->value);
  }

  Subscription Subscribe(typename Observable<T>::Observer observer) const {
    observer(_state->value);
    return _state->changes.Subscribe(std::move(observer));
  }
  Observable<T> AsObservable() const {
    std::weak_ptr<State> weak = _state;
    return Observable<T>([weak](typename Observable<T>::Observer observer) {
      auto state = weak.lock();
      if (!state) return Subscription();
      observer(state->value);
      return state->changes.Subscribe(std::move(observer));
    });
  }

 private:
  struct State {
    T value{};
    Subject<T> changes;
  };
  std::shared_ptr<State> _state;
};

// A list that publishes each added element.
template <class T>
class ReactiveCollection {
 public:
  void Add(T value) {
    _items.push_back(value);
    _added.OnNext(_items.back());
  }
  const std::vector<T>& Items() const { return _items; }
  int Count() const { return static_cast<int>(_items.size()); }
  const T& operator[](int i) const { return _items.at(static_cast<size_t>(i)); }
  Observable<T> ObserveAdd() const { return _added.AsObservable(); }

 private:
  std::vector<T> _items;
  Subject<T> _added;
};

}  // namespace dm
