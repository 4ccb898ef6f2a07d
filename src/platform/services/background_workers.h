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
  BackgroundWorkers();
  // Waits at most kShutdownWait for running work.
  ~BackgroundWorkers();
  BackgroundWorkers(const BackgroundWorkers&) = delete;
  BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

  // Long enough for an aborted transfer to notice (libcurl checks about once a second).
  static constexpr std::chrono::milliseconds kShutdownWait{2500};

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
};

}  // namespace dm
