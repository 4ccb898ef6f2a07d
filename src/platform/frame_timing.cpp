// The frame-time histogram and its read-outs.
#include "platform/frame_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dm {
namespace {

constexpr std::int64_t kStepUs = FrameTiming::kResolution.count();
// 250000 / 10 + 1 = 25001 counters: indices 0 to 24999 cover the range, and 25000 takes every
// slower frame.
constexpr std::size_t kSteps = static_cast<std::size_t>(FrameTiming::kRange.count() / kStepUs) + 1;  // + the slow step

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ms);
  return text;
}

}  // namespace

FrameTiming::FrameTiming() : _steps(kSteps, 0) {}

// A frame of 16.67 ms becomes 16670 us and counts in step 1667. The extremes are kept in whole
// microseconds beside the histogram.
void FrameTiming::Add(Duration frameTime) {
  const double seconds = frameTime.count();
  // NaN and negatives are zero; anything beyond a day is held there, so the conversion stays defined.
  const double clamped = seconds > 0 ? std::min(seconds, 86400.0) : 0.0;
  const auto us = static_cast<std::int64_t>(std::llround(clamped * 1e6));
  const auto step = std::min(static_cast<std::size_t>(us / kStepUs), kSteps - 1);
  ++_steps[step];
  // The first frame sets both extremes; the initial zero would otherwise stay as the fastest.
  _fastestUs = _count == 0 ? us : std::min(_fastestUs, us);
  _slowestUs = _count == 0 ? us : std::max(_slowestUs, us);
  ++_count;
}

// Walks the steps until the running count reaches the rank: the median of 5 frames is ceil(2.5),
// the third fastest. Percent 0 gives rank 1.
double FrameTiming::PercentileMs(double percent) const {
  if (_count == 0) return 0;
  const double wanted = std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(_count));
  const std::uint64_t rank = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(wanted));
  std::uint64_t seen = 0;
  for (std::size_t step = 0; step < kSteps; ++step) {
    seen += _steps[step];
    if (seen < rank) continue;
    // The last step has no upper end, hence no middle.
    if (step == kSteps - 1) return SlowestMs();
    const std::int64_t middleUs = static_cast<std::int64_t>(step) * kStepUs + kStepUs / 2;
    // A single frame of 16670 us has step middle 16675, and the clamp brings it back to 16.67 ms.
    return static_cast<double>(std::clamp(middleUs, _fastestUs, _slowestUs)) / 1000.0;
  }
  return SlowestMs();
}

double FrameTiming::SlowestMs() const { return static_cast<double>(_slowestUs) / 1000.0; }

std::string FrameTiming::Summary() const {
  std::string line = "frame times: " + std::to_string(_count) + " frames";
  if (_count == 0) return line;
  return line + ", median " + Ms(MedianMs()) + " ms, 95th " + Ms(PercentileMs(95.0)) + " ms, slowest " +
         Ms(SlowestMs()) + " ms";
}

}  // namespace dm
