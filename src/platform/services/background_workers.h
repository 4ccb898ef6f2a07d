// Worker threads whose owner never waits on them without bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace dm {

// Runs each piece of work on a thread of its own. Work must hold only what it owns or shares (never
// a reference to its starter), since a thread still running when the group gives up waiting is left
// to finish on its own.
class BackgroundWorkers {
 public:
  // Long enough for an aborted transfer to notice (libcurl checks about once a second).
  static constexpr std::chrono::milliseconds kShutdownWait{2500};

  explicit BackgroundWorkers(std::chrono::milliseconds shutdownWait = kShutdownWait);
  // Waits at most the shutdown wait for running work, then leaves what still runs to finish on its own.
  ~BackgroundWorkers();
  BackgroundWorkers(const BackgroundWorkers&) = delete;
  BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

  // Throws std::system_error when no thread can be started.
  void Start(std::function<void()> work);
  // Waits until no work is running or limit has passed; true when none is running.
  bool WaitIdle(std::chrono::milliseconds limit);
  int Running() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
  };
  std::shared_ptr<Shared> _shared;
  std::chrono::milliseconds _shutdownWait;
};

}  // namespace dm
