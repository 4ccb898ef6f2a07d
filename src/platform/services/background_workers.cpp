// Detached worker threads counted under a lock, so that shutdown waits for them with a deadline.
#include "platform/services/background_workers.h"

#include <thread>

#include "platform/log.h"

namespace dm {

BackgroundWorkers::BackgroundWorkers(std::chrono::milliseconds shutdownWait)
    : _shared(std::make_shared<Shared>()), _shutdownWait(shutdownWait) {}

BackgroundWorkers::~BackgroundWorkers() {
  if (!WaitIdle(_shutdownWait)) {
    Log::Warning("background work still running at shutdown; left to finish on its own");
  }
}

void BackgroundWorkers::Start(std::function<void()> work) {
  {
    std::lock_guard lock(_shared->mutex);
    ++_shared->running;
  }
  try {
    std::thread([shared = _shared, work = std::move(work)]() mutable {
      try {
        work();
      } catch (...) {
        // The work reports its own failures; nothing may escape a thread.
      }
      work = nullptr;  // release what the work holds before saying it is done
      std::lock_guard lock(shared->mutex);
      --shared->running;
      shared->idle.notify_all();
    }).detach();
  } catch (...) {
    std::lock_guard lock(_shared->mutex);
    --_shared->running;
    throw;
  }
}

bool BackgroundWorkers::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(_shared->mutex);
  return _shared->idle.wait_for(lock, limit, [&] { return _shared->running == 0; });
}

int BackgroundWorkers::Running() const {
  std::lock_guard lock(_shared->mutex);
  return _shared->running;
}

}  // namespace dm
