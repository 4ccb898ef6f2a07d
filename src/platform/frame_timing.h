// How long the frames of a window run took to work: a fixed histogram of frame times, so the record
// stays the same size however long the game runs, read back as median, percentiles and slowest.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dm {

class FrameTiming {
 public:
  using Duration = std::chrono::duration<double>;

  // Frame times are kept to this step; a percentile is the middle of its step, never outside the
  // fastest and slowest frames seen. Frames slower than kRange share the last step, reported as the
  // slowest frame (kept exactly).
  static constexpr std::chrono::microseconds kResolution{10};
  static constexpr std::chrono::microseconds kRange{250000};

  FrameTiming();

  // One frame's work. A negative time (a clock that stepped back) counts as zero.
  void Add(Duration frameTime);

  std::uint64_t Count() const { return _count; }
  // Nearest rank: the time within which at least `percent` of the frames were done (0 < percent <= 100).
  // 0 with no frames.
  double PercentileMs(double percent) const;
  double MedianMs() const { return PercentileMs(50.0); }
  double SlowestMs() const;

  // "frame times: N frames, median X ms, 95th Y ms, slowest Z ms" ("frame times: 0 frames" before any).
  std::string Summary() const;

  // Bytes the record holds: fixed when the object is made.
  std::size_t RecordBytes() const { return _steps.capacity() * sizeof(std::uint64_t); }

 private:
  std::vector<std::uint64_t> _steps;
  std::uint64_t _count = 0;
  std::int64_t _fastestUs = 0;
  std::int64_t _slowestUs = 0;
};

}  // namespace dm
