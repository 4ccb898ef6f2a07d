// The window's frame beat: even starts while frames are quick, a late frame followed at once and the
// beat started again from it, never a burst of frames to catch up.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace dm {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

// Runs frames of the given work times from t = 0 and returns when each frame started, in ms.
std::vector<long> FrameStarts(Clock::duration period, const std::vector<int>& workMs) {
  const Clock::time_point origin{};
  FramePacer pacer(period);
  pacer.Start(origin);
  std::vector<long> starts;
  Clock::time_point start = origin;
  for (int work : workMs) {
    starts.push_back(long(std::chrono::duration_cast<milliseconds>(start - origin).count()));
    start = pacer.Next(start + milliseconds(work));
  }
  return starts;
}

TEST(FramePacerTest, FramesStartOnTheBeatAndALateOneRestartsIt) {
  struct Case {
    const char* name;
    int periodMs;
    std::vector<int> workMs;
    std::vector<long> startsMs;
  };
  const Case cases[] = {
      {"quick frames keep the beat", 10, {3, 1, 9, 0}, {0, 10, 20, 30}},
      {"a frame that ends on its deadline", 10, {10, 10, 2}, {0, 10, 20}},
      {"a late frame: the next at once, the beat from there", 10, {3, 15, 2, 2}, {0, 10, 25, 35}},
      {"a long stall: no catching up", 10, {100, 1, 1}, {0, 100, 110}},
      {"no period: every frame at once", 0, {3, 4, 5}, {0, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameStarts(milliseconds(c.periodMs), c.workMs), c.startsMs);
  }
}

TEST(FramePacerTest, WithoutStartTheFirstFrameEndingBeginsTheBeat) {
  FramePacer pacer(milliseconds(16));
  const Clock::time_point t{milliseconds(500)};
  EXPECT_EQ(pacer.Next(t), t + milliseconds(16));
  EXPECT_EQ(pacer.Next(t + milliseconds(20)), t + milliseconds(32));
}

}  // namespace
}  // namespace dm
