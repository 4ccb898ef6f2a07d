// The baseline frame benchmarks compare against: a memcpy of a framebuffer, as a median time or as a
// benchmark of its own.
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

// The body of a benchmark that copies a WIDTH x HEIGHT framebuffer once per iteration and reports the
// bytes copied.
inline void CopyFramebufferEachIteration(benchmark::State& state, int width, int height) {
  Framebuffer fb(width, height);
  std::vector<std::uint8_t> copy(fb.SizeBytes());
  for (auto _ : state) {
    std::memcpy(copy.data(), fb.Data(), fb.SizeBytes());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fb.SizeBytes()));
}

}  // namespace dm::bench
