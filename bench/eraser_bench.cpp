// A frame while the player rubs on an eraser stage (level 5) at 720 x 1280, against a memcpy of the
// framebuffer, in one run: the eraser moves on by one point a frame over the scribble, back and
// forth, as a thorough rub does, so the rubbed area keeps growing while the frames are timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "memcpy_baseline.h"
#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scenes/game_scene.h"
#include "scenes/game_session.h"
#include "stage/line_drawer.h"
#include "state/cleared_stage_level.h"

namespace dm {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Eight passes across the scribble and back, points 12 units apart: what a finger leaves at 60 fps.
std::vector<Vector2> RubPath() {
  std::vector<Vector2> points;
  for (int pass = 0; pass <= 8; ++pass) {
    const float y = 370 + 220.0f * float(pass) / 8;
    const bool right = pass % 2 == 0;
    for (float t = 0; t <= 1.0f; t += 12.0f / 340) points.push_back({right ? 330 + 340 * t : 670 - 340 * t, y});
  }
  return points;
}

class EraserRig {
 public:
  EraserRig() {
    Log::ClearSinks();
    Prefs::SetStore(SqliteStore::InMemory());
    Prefs::Store().SetInt("GDPR_OK", 0);  // consent given, so the stage can be played
    ClearedStageLevel::SetValue(4);
    _session = std::make_unique<GameSession>(_backend, GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1), 60.0f);
    _session->GetEngine().LoadScene(kGameSceneName);
    _session->RunFor(0.5);
    LineDrawer& drawer = *LineDrawer::Singleton;
    _eraser = drawer.IsEraserStage();
    for (const Vector2& p : RubPath()) _screen.push_back(drawer._canvas->WorldToScreenPoint(PicturePointToWorld(p)));
    Press();
  }
  bool OnEraserStage() const { return _eraser; }
  // One frame in which the eraser moves on by one point.
  void Step() {
    _session->Events().InjectPointerMove(_screen[_next++]);
    _session->Frame(kFrame);
  }
  bool AtEnd() const { return _next >= _screen.size(); }
  // Lifts the finger, lets the stroke be judged and the patch fade, and presses again at the start.
  void Restart() {
    _session->Events().InjectPointerUp(_screen[_next - 1]);
    _session->RunFor(0.5);
    Press();
  }
  const Framebuffer& Target() { return _backend.GetFramebuffer(); }

 private:
  void Press() {
    _next = 1;
    _session->Events().InjectPointerDown(_screen[0]);
    _session->Frame(kFrame);
  }

  HeadlessBackend _backend{720, 1280};
  std::unique_ptr<GameSession> _session;
  std::vector<Vector2> _screen;
  std::size_t _next = 1;
  bool _eraser = false;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StageFrameWhileErasing(benchmark::State& state) {
  EraserRig rig;
  if (!rig.OnEraserStage()) {
    state.SkipWithError("level 5 is not an eraser stage");
    return;
  }
  std::vector<double> frames;
  for (auto _ : state) {
    if (rig.AtEnd()) {
      state.PauseTiming();
      rig.Restart();
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    rig.Step();
    frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  const double median = Median(frames);
  const double memcpySeconds = bench::MedianMemcpySeconds(rig.Target(), 51);
  state.counters["frame_us"] = median * 1e6;
  state.counters["memcpy_us"] = memcpySeconds * 1e6;
  // The goal: at most 4.
  state.counters["x_memcpy"] = median / memcpySeconds;
}
BENCHMARK(BM_StageFrameWhileErasing)->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_MemcpyFramebuffer720x1280(benchmark::State& state) { bench::CopyFramebufferEachIteration(state, 720, 1280); }
BENCHMARK(BM_MemcpyFramebuffer720x1280)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dm
