// Thread-safe post queue (kept in the ProcessContext) drained by the engine once per frame.
#include "platform/main_thread.h"

#include <exception>
#include <string>

#include "platform/log.h"
#include "platform/process_context.h"

namespace dm {
namespace {

// Other threads append to this queue and RunPending empties it; each user locks q.mutex, since
// this accessor does not.
PostQueue& Queue() { return ProcessContext::Get().mainThread; }

}  // namespace

void MainThread::Post(std::function<void()> fn) {
  PostQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(fn));
}

int MainThread::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    PostQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    // Taking the whole queue in one swap lets the work run without the lock, so posted functions
    // can call Post without deadlock. Clear no longer affects a batch already taken.
    batch.swap(q.items);
  }
  for (auto& fn : batch) {
    // Caught per item, so one failure does not stop the rest; failed items still count in the
    // result.
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("posted work failed: ") + e.what());
    } catch (...) {
      Log::Error("posted work failed with an unknown exception");
    }
  }
  return static_cast<int>(batch.size());
}

bool MainThread::HasPending() {
  PostQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return !q.items.empty();
}

void MainThread::Clear() {
  PostQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.items.clear();
}

}  // namespace dm
