// A stage frame while the player draws: a 100-point and a 2,000-point stroke side by side, against
// a memcpy of the framebuffer. A frame appends one point, as a moving finger does, so what it costs
// must not depend on how long the stroke already is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "memcpy_baseline.h"
#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/line_renderer.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/line_drawer.h"

namespace dm {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// How many points a timed run may add before the stroke is cut back to its length.
constexpr std::size_t kSlack = 64;

// Points a finger leaves on a Lissajous path over the picture, a few units apart, as at 60 fps.
std::vector<Vector2> FingerPath(std::size_t count) {
  std::vector<Vector2> points;
  points.reserve(count);
  const auto at = [](double t) {
    return Vector2{static_cast<float>(500 + 380 * std::sin(3 * t)), static_cast<float>(500 + 380 * std::sin(4 * t + 0.7))};
  };
  Vector2 last = at(0);
  points.push_back(last);
  for (double t = 0; points.size() < count; t += 1e-4) {
    const Vector2 p = at(t);
    if (Vector2::Distance(p, last) >= 5.0f) {
      points.push_back(p);
      last = p;
    }
  }
  return points;
}

// The game scene at 720 x 1280 with a stroke of `length` points drawn through the real event
// system, one point a frame, the finger still down.
class StrokeRig {
 public:
  // The path has room for `length` + kSlack points, or for `pathPoints` when that is more.
  explicit StrokeRig(std::size_t length, std::size_t pathPoints = 0) : _length(length) {
    Log::ClearSinks();
    Prefs::SetStore(SqliteStore::InMemory());
    // Consent given, so the stage screen plays.
    Prefs::Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    _session = std::make_unique<GameSession>(_backend, GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1), 60.0f);
    _session->GetEngine().LoadScene(kGameSceneName);
    _session->RunFor(0.5);
    LineDrawer& drawer = *LineDrawer::Singleton;
    for (const Vector2& p : FingerPath(std::max(length + kSlack, pathPoints))) {
      const Vector3 world = PicturePointToWorld(p);
      _world.push_back(world);
      _screen.push_back(drawer._canvas->WorldToScreenPoint(world));
    }
    _session->Events().InjectPointerDown(_screen[0]);
    _session->Frame(kFrame);
    while (_next < _length) Step();
  }

  // One frame in which the finger moves on by one point.
  void Step() {
    _session->Events().InjectPointerMove(_screen[_next++]);
    _session->Frame(kFrame);
  }
  bool NeedsCutBack() const { return _next >= _screen.size(); }
  // Back to `length` points (the kept pixels start over, drawn in one untimed frame).
  void CutBack() {
    LineRenderer& line = *LineDrawer::Singleton->_lineRenderer;
    line.SetPositions(std::vector<Vector3>(_world.begin(), _world.begin() + static_cast<long>(_length - 1)));
    _next = _length - 1;
    Step();
  }
  std::size_t LinePoints() const { return static_cast<std::size_t>(LineDrawer::Singleton->_lineRenderer->PositionCount()); }
  std::size_t InkedTiles() const { return LineDrawer::Singleton->_lineRenderer->Layer().InkedTiles(); }
  const Framebuffer& Target() { return _backend.GetFramebuffer(); }

 private:
  HeadlessBackend _backend{720, 1280};
  std::unique_ptr<GameSession> _session;
  std::size_t _length;
  std::vector<Vector3> _world;
  std::vector<Vector2> _screen;
  std::size_t _next = 1;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median frame time of each stroke length, so the longer run can report itself against the shorter.
std::map<std::size_t, double>& MedianFrameSeconds() {
  static std::map<std::size_t, double> medians;
  return medians;
}

void BM_StageFrameWithStroke(benchmark::State& state) {
  const std::size_t length = static_cast<std::size_t>(state.range(0));
  StrokeRig rig(length);
  std::vector<double> frames;
  std::size_t minPoints = rig.LinePoints(), maxPoints = minPoints;
  for (auto _ : state) {
    if (rig.NeedsCutBack()) {
      state.PauseTiming();
      rig.CutBack();
      state.ResumeTiming();
    }
    const auto t0 = std::chrono::steady_clock::now();
    rig.Step();
    frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    minPoints = std::min(minPoints, rig.LinePoints());
    maxPoints = std::max(maxPoints, rig.LinePoints());
  }
  const double median = Median(frames);
  MedianFrameSeconds()[length] = median;
  const double memcpySeconds = bench::MedianMemcpySeconds(rig.Target(), 51);
  state.counters["frame_us"] = median * 1e6;
  state.counters["x_memcpy"] = median / memcpySeconds;
  state.counters["points_min"] = static_cast<double>(minPoints);
  state.counters["points_max"] = static_cast<double>(maxPoints);
  state.counters["inked_tiles"] = static_cast<double>(rig.InkedTiles());
  // The goal: a long stroke's frame at most 1.2 times a short stroke's.
  const auto& medians = MedianFrameSeconds();
  if (length != 100 && medians.count(100) && medians.at(100) > 0) state.counters["x_100pt"] = median / medians.at(100);
}
// A fixed count: every run builds its own rig (thousands of frames), so no trial runs.
BENCHMARK(BM_StageFrameWithStroke)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2000);

// One very long stroke drawn to its end, a point a frame: the frames near its end cost what the
// first ones did. DOODLEMERE_LONG_STROKE sets the number of points (20,000 unless set).
void BM_LongStrokeFrames(benchmark::State& state) {
  std::size_t points = 20000;
  if (const char* text = std::getenv("DOODLEMERE_LONG_STROKE")) points = std::max<std::size_t>(std::strtoul(text, nullptr, 10), 4000);
  for (auto _ : state) {
    StrokeRig rig(2, points);
    std::vector<double> frames;
    frames.reserve(points);
    const auto start = std::chrono::steady_clock::now();
    while (!rig.NeedsCutBack()) {
      const auto t0 = std::chrono::steady_clock::now();
      rig.Step();
      frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["points"] = static_cast<double>(rig.LinePoints());
    state.counters["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long n = static_cast<long>(std::min<std::size_t>(frames.size() / 2, 1000));
    state.counters["first_frames_us"] = Median(std::vector<double>(frames.begin(), frames.begin() + n)) * 1e6;
    state.counters["last_frames_us"] = Median(std::vector<double>(frames.end() - n, frames.end())) * 1e6;
  }
}
BENCHMARK(BM_LongStrokeFrames)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MemcpyFramebuffer720x1280(benchmark::State& state) {
  Framebuffer fb(720, 1280);
  for (auto _ : state) benchmark::DoNotOptimize(bench::MedianMemcpySeconds(fb, 1));
}
BENCHMARK(BM_MemcpyFramebuffer720x1280)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dm
