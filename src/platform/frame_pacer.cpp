// The beat of frame deadlines.
#include "platform/frame_pacer.h"

namespace dm {

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now) {
  if (!_started) Start(now);
  if (_period <= Clock::duration::zero()) {
    _deadline = now;
    return now;
  }
  _deadline += _period;
  // Past the beat: start over from here, without a run of short frames to make up for it.
  if (_deadline < now) _deadline = now;
  return _deadline;
}

}  // namespace dm
