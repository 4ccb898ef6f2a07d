// The posting context of the main thread: the one structure that other threads may touch.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace dm {

class MainThread {
 public:
  // Queues fn to run on the main thread during the next frame (step 3 of the frame).
  static void Post(std::function<void()> fn);
  // Runs everything posted so far, in posting order. Called by the engine on the main thread.
  // Work posted while draining runs on the next drain, so a handler that re-posts waits a turn.
  static int RunPending();
  static bool HasPending();
  static void Clear();
};

}  // namespace dm
