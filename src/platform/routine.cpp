// Coroutine plumbing of frame routines: nesting by symmetric transfer, waits recorded per chain.
#include "platform/routine.h"

namespace dm {

// Links nested routines into one chain that shares a single control block. Awaiting a child hands
// it the parent's control pointer and jumps straight into its body; finishing jumps back to the
// continuation, and a routine that has none marks the chain done instead. Primitive waits
// overwrite the block's leaf, kind and frame, so it describes only the innermost wait.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.control) p.control->done = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = _handle.promise();
  child.control = parent.promise().control;
  child.continuation = parent;
  return _handle;
}

void Routine::await_resume() const {
  if (_handle && _handle.promise().error) std::rethrow_exception(_handle.promise().error);
}

namespace {

void Record(Routine::Handle h, WaitKind kind) {
  RoutineControl* c = h.promise().control;
  if (!c) return;
  c->leaf = h;
  c->wait = kind;
  c->frame = RoutineClock::Frame();
}

}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { Record(h, WaitKind::NextFrame); }

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  Record(h, WaitKind::EndOfFrame);
  // A wait that begins during the end-of-frame step itself is for the next frame's end.
  if (RoutineControl* c = h.promise().control) {
    // Begun in frame 10, the wait targets frame 10, or 11 when the end-of-frame step is already
    // running.
    c->frame = RoutineClock::Frame() + (RoutineClock::InEndOfFramePhase() ? 1 : 0);
  }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  Record(h, WaitKind::Seconds);
  if (RoutineControl* c = h.promise().control) c->untilTime = RoutineClock::Time() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
  Record(h, WaitKind::Until);
  // The predicate is copied because the awaiter may be a temporary, as in
  // RoutineHandle::await_suspend, and is gone before the condition is tested.
  if (RoutineControl* c = h.promise().control) c->until = predicate;
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
  auto control = _control;
  WaitUntil{[control] {
    auto c = control.lock();
    return !c || c->done || c->stopped;
  }}.await_suspend(h);
}

}  // namespace dm
