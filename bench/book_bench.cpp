// Cost of one game frame at 720 × 1280 while the page turns (capture, masks, rotated pages, fold
// shadow over the stage screen), over whole turns, next to a memcpy of the same framebuffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "book/stage_flip.h"
#include "memcpy_baseline.h"
#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/stage_manager.h"

namespace dm {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// A fresh game on the stage screen, half a second in, with no log output and an in-memory store.
struct StageScreen {
  struct QuietStore {
    QuietStore() {
      Log::ClearSinks();
      Prefs::SetStore(SqliteStore::InMemory());
      // Consent given, so the stage screen plays.
      Prefs::Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    }
  };

  StageScreen() : backend(kWidth, kHeight), session(backend, GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1), 60.0f) {
    session.GetEngine().LoadScene(kGameSceneName);
    session.RunFor(0.5);
  }

  QuietStore store;  // first, so the store is in place before the game starts
  HeadlessBackend backend;
  GameSession session;
};

// Runs one 60 Hz frame; returns how long it took, in seconds.
double TimedFrame(StageScreen& screen) {
  const auto t0 = std::chrono::steady_clock::now();
  screen.session.Frame(1.0f / 60);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(screen.backend.GetFramebuffer().Data());
  return seconds;
}

// Sorts the frame times in place and returns their median.
double SortedMedian(std::vector<double>& frames) {
  std::sort(frames.begin(), frames.end());
  return frames[frames.size() / 2];
}

// Every iteration is one frame of a turn; a new turn starts as soon as the last one is over, so the
// run covers whole turns from the capture to the release tween.
void BM_BookTurnFrame(benchmark::State& state) {
  StageScreen screen;
  StageFlip& flip = *StageManager::Singleton->_pager;
  // One turn first, so rasters and layouts are cached as in a running game.
  flip.FlipRightPage();
  while (flip.isFlipping) screen.session.Frame(1.0f / 60);

  std::vector<double> frames;
  int turns = 0;
  for (auto _ : state) {
    if (!flip.isFlipping) {
      flip.FlipRightPage();
      ++turns;
    }
    frames.push_back(TimedFrame(screen));
  }
  const double median = SortedMedian(frames);
  const double memcpy = bench::MedianMemcpySeconds(screen.backend.GetFramebuffer());
  state.counters["median_ms"] = median * 1e3;
  state.counters["slowest_ms"] = frames.back() * 1e3;
  state.counters["memcpy_us"] = memcpy * 1e6;
  state.counters["x_memcpy"] = median / memcpy;  // goal: ≤ 30
  state.counters["turns"] = turns;
  if (const char* png = std::getenv("DOODLEMERE_BENCH_PNG")) screen.backend.GetFramebuffer().SavePng(png);
}
BENCHMARK(BM_BookTurnFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same stage screen with the book at rest: what the turn adds to a frame.
void BM_StageFrameBetweenTurns(benchmark::State& state) {
  StageScreen screen;
  std::vector<double> frames;
  for (auto _ : state) frames.push_back(TimedFrame(screen));
  const double median = SortedMedian(frames);
  state.counters["median_ms"] = median * 1e3;
  state.counters["x_memcpy"] = median / bench::MedianMemcpySeconds(screen.backend.GetFramebuffer());
}
BENCHMARK(BM_StageFrameBetweenTurns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FramebufferMemcpy(benchmark::State& state) { bench::CopyFramebufferEachIteration(state, kWidth, kHeight); }
BENCHMARK(BM_FramebufferMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dm
