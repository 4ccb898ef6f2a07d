// Frame routines: C++20 coroutines that run on a component across frames.
//
//   Routine Blink() { while (true) { Show(); co_await WaitSeconds{0.5f}; Hide(); co_await NextFrame{}; } }
//   StartRoutine(Blink());
//
// Awaitables: NextFrame{}, EndOfFrame{}, WaitSeconds{s} (game time), WaitUntil{predicate}, another
// Routine (runs it to its end), a RoutineHandle (waits for that routine), and AsyncResult<T> (an
// asynchronous operation of a service). A routine stops when its component is destroyed or its
// object deactivated; take parameters by value, never references to the caller's locals.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace dm {

enum class WaitKind { None, NextFrame, Seconds, Until, EndOfFrame };

// State shared by one chain of nested routines: what its innermost routine is waiting for.
struct RoutineControl {
  std::coroutine_handle<> leaf;
  WaitKind wait = WaitKind::None;
  std::int64_t frame = 0;        // frame in which the wait began (or the target frame for EndOfFrame)
  double untilTime = 0;          // for WaitSeconds
  std::function<bool()> until;   // for WaitUntil
  bool done = false;
  bool stopped = false;
};

// Filled in by the engine: the frame counter, game time and frame phase at the moment a wait begins.
struct RoutineClock {
  static std::int64_t Frame();
  static double Time();
  static bool InEndOfFramePhase();
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineControl* control = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(_handle); }
  bool Done() const { return !_handle || _handle.done(); }
  Handle RawHandle() const { return _handle; }

  // Awaiting a routine runs it now, up to its first wait, and resumes the caller when it ends.
  bool await_ready() const noexcept { return Done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const;

 private:
  void Destroy() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

// Primitive waits. Each records itself in the chain's control block and suspends.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Handle to a started routine; can stop it and tell whether it still runs. Awaitable.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineControl> control) : _control(std::move(control)) {}
  bool IsRunning() const {
    auto c = _control.lock();
    return c && !c->done && !c->stopped;
  }
  void Stop() {
    if (auto c = _control.lock()) c->stopped = true;
  }
  bool await_ready() const { return !IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<RoutineControl> _control;
};

// Result of an asynchronous service operation. The producer completes it on the main thread
// (or posts the completion there); a routine can co_await it.
template <class T>
class AsyncResult {
 public:
  AsyncResult() : _state(std::make_shared<State>()) {}
  void Complete(T value) {
    _state->value = std::move(value);
    _state->done = true;
  }
  bool IsDone() const { return _state->done; }
  const T& Value() const { return *_state->value; }

  bool await_ready() const { return _state->done; }
  void await_suspend(Routine::Handle h) const {
    auto state = _state;
    WaitUntil{[state] { return state->done; }}.await_suspend(h);
  }
  const T& await_resume() const { return *_state->value; }

 private:
  struct State {
    bool done = false;
    std::optional<T> value;
  };
  std::shared_ptr<State> _state;
};

}  // namespace dm
