// The baseline frame benchmarks compare against: the median time of a memcpy of a framebuffer.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/framebuffer.h"

namespace dm::bench {

// Median of `runs` copies of the framebuffer's pixels, in seconds.
inline double MedianMemcpySeconds(const Framebuffer& fb, int runs = 101) {
  std::vector<std::uint8_t> copy(fb.SizeBytes());
  std::vector<double> times;
  times.reserve(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), fb.Data(), fb.SizeBytes());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace dm::bench
