// When the window's next frame starts: on a fixed beat of deadlines, so the frames keep an even rate
// and the loop sleeps between them instead of spinning; a late frame starts the beat again from its end
// rather than hurrying the frames after it.
#pragma once

#include <chrono>

namespace dm {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // `period` above zero; a zero or negative one paces nothing (every frame starts at once).
  explicit FramePacer(Clock::duration period) : _period(period) {}

  // The first frame starts now; its deadline is a period later.
  void Start(Clock::time_point now) {
    _deadline = now;
    _started = true;
  }
  // The frame whose work ended at `now` is done: the time the next one should start. That is the next
  // beat; when that beat has already passed, `now` (a late frame is followed at once, not twice).
  Clock::time_point Next(Clock::time_point now);

  Clock::duration Period() const { return _period; }

 private:
  Clock::duration _period;
  Clock::time_point _deadline{};
  bool _started = false;
};

}  // namespace dm
