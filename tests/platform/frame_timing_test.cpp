// The window run's frame-time record: median, percentiles and slowest frame from known samples, the
// edge cases of its fixed steps, and a record that does not grow with the length of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/frame_timing.h"

namespace dm {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

// Within half a step (and rounding): a percentile is reported as the middle of the step that holds it.
const double kTolerance = std::chrono::duration<double, std::milli>(FrameTiming::kResolution).count() / 2 + 1e-9;

// Samples go in through Add in the order given, unsorted, as a run would deliver them.
FrameTiming Timed(const std::vector<double>& samplesMs) {
  FrameTiming timing;
  for (double ms : samplesMs) timing.Add(Ms(ms));
  return timing;
}

TEST(FrameTimingTest, KnownSamplesGiveTheirMedianPercentileAndSlowest) {
  struct Case {
    const char* what;
    std::vector<double> samplesMs;
    double median, p95, slowest;
  };
  std::vector<double> oneToHundred;
  for (int i = 100; i >= 1; --i) oneToHundred.push_back(i);  // given slowest first
  // A percentile is the sample at rank ceil(p / 100 * count) in sorted order. For 1, 1, 1, 9 the
  // median is rank 2, which is 1, and the 95th is rank ceil(3.8) = 4, which is 9. For 2, 4 the
  // median is rank 1, which gives the lower value and not the mean of 3.
  const Case cases[] = {
      {"one frame", {5.0}, 5.0, 5.0, 5.0},
      {"one to a hundred", oneToHundred, 50.0, 95.0, 100.0},
      {"one slow frame among quick ones", {1.0, 1.0, 9.0, 1.0}, 1.0, 9.0, 9.0},
      {"even count takes the lower middle", {4.0, 2.0}, 2.0, 4.0, 4.0},
      {"unordered", {3.0, 7.5, 0.5, 12.25, 6.0}, 6.0, 12.25, 12.25},
      {"below one step", {0.004, 0.002, 0.003}, 0.003, 0.004, 0.004},
      {"beyond the range is the slowest", {1.0, 1.0, 300.0}, 1.0, 300.0, 300.0},
      {"a backward clock counts as zero", {-2.0, 3.0, 3.0}, 3.0, 3.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameTiming timing = Timed(c.samplesMs);
    EXPECT_EQ(timing.Count(), c.samplesMs.size());
    EXPECT_NEAR(timing.MedianMs(), c.median, kTolerance);
    EXPECT_NEAR(timing.PercentileMs(95.0), c.p95, kTolerance);
    // The slowest frame is kept as its own value and not as the middle of a step, so it is
    // compared without the half-step tolerance.
    EXPECT_DOUBLE_EQ(timing.SlowestMs(), c.slowest);
  }
}

TEST(FrameTimingTest, NegativeAndNotANumberCountAsZero) {
  // NaN compares false with everything, so a plain "less than zero" test would let it through.
  // Both bad samples still count, which gives 0, 0, 2 and a median of 0 at rank 2.
  const FrameTiming timing = Timed({-5.0, std::numeric_limits<double>::quiet_NaN(), 2.0});
  EXPECT_EQ(timing.Count(), 3u);
  EXPECT_NEAR(timing.MedianMs(), 0.0, kTolerance);
  EXPECT_DOUBLE_EQ(timing.SlowestMs(), 2.0);
}

TEST(FrameTimingTest, PercentilesAgreeWithSortedSamples) {
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 random(7);
  std::lognormal_distribution<double> frameMs(1.0, 0.6);  // mostly a few ms, a long slow tail
  std::vector<double> samples;
  FrameTiming timing;
  for (int i = 0; i < 5000; ++i) {
    samples.push_back(frameMs(random));
    timing.Add(Ms(samples.back()));
  }
  std::sort(samples.begin(), samples.end());
  for (double percent : {1.0, 25.0, 50.0, 90.0, 95.0, 99.0, 100.0}) {
    SCOPED_TRACE(percent);
    // The reference answer by nearest rank: 95 percent of 5000 is rank 4750, index 4749, and 100
    // percent is the last sample. The lowest percentage, 1, gives rank 50, so the index never goes
    // below zero.
    const auto rank = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(samples.size())));
    EXPECT_NEAR(timing.PercentileMs(percent), samples[rank - 1], kTolerance);
  }
  EXPECT_NEAR(timing.SlowestMs(), samples.back(), 0.001);
}

TEST(FrameTimingTest, TheRecordStaysTheSameSizeHoweverLongTheRun) {
  FrameTiming timing;
  timing.Add(Ms(1.0));
  const size_t bytes = timing.RecordBytes();
  EXPECT_GT(bytes, 0u);
  // One sample in four is 7 ms. About 75 percent are therefore 2 ms, which puts the median there
  // and the 95th percentile among the slow ones. With the first sample the count is 2000001.
  for (int i = 0; i < 2000000; ++i) timing.Add(Ms(i % 4 == 3 ? 7.0 : 2.0));
  EXPECT_EQ(timing.RecordBytes(), bytes);
  EXPECT_EQ(timing.Count(), 2000001u);
  EXPECT_NEAR(timing.MedianMs(), 2.0, kTolerance);
  EXPECT_NEAR(timing.PercentileMs(95.0), 7.0, kTolerance);
}

TEST(FrameTimingTest, SummaryLine) {
  struct Case {
    std::vector<double> samplesMs;
    const char* line;
  };
  // Without frames the line stops at the count and gives no figures. In the last case the order is
  // 0.75, 1.5, 1.5, 300, so the median is rank 2, or 1.50, and the 95th is rank 4, the slowest.
  const Case cases[] = {
      {{}, "frame times: 0 frames"},
      {{2.0, 9.0, 2.0}, "frame times: 3 frames, median 2.00 ms, 95th 9.00 ms, slowest 9.00 ms"},
      {{1.5, 0.75, 300.0, 1.5}, "frame times: 4 frames, median 1.50 ms, 95th 300.00 ms, slowest 300.00 ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(Timed(c.samplesMs).Summary(), c.line);
}

TEST(FrameTimingTest, NoFramesReadAsZero) {
  const FrameTiming timing;
  EXPECT_EQ(timing.Count(), 0u);
  // Exactly zero: an empty record must not answer with the middle of its first step, which would
  // be slightly more.
  EXPECT_EQ(timing.MedianMs(), 0.0);
  EXPECT_EQ(timing.SlowestMs(), 0.0);
}

}  // namespace
}  // namespace dm
