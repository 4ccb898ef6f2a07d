// Whole stage-screen frames at 720 x 1280 next to a memcpy of the same framebuffer, in one run:
// an idle stage (only the guide, the faces and the HUD move) and a frame while a stroke is drawn.
// Each frame benchmark reports x_memcpy, its time over the median memcpy measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "memcpy_baseline.h"
#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_renderer.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/line_drawer.h"

namespace dm {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

// The game at 720 x 1280 with consent given, settled on level 1.
struct StageRig {
  HeadlessBackend backend{kWidth, kHeight};
  std::unique_ptr<GameSession> session;

  StageRig() {
    Log::ClearSinks();
    Prefs::SetStore(SqliteStore::InMemory());
    Prefs::Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    session = std::make_unique<GameSession>(backend, GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1), 60.0f);
    session->GetEngine().LoadScene(kGameSceneName);
    session->RunFor(1.0);
  }
  Vector2 PictureCentre() const {
    return LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld({500, 500}));
  }
};

// Runs `frame` once per iteration and reports its time relative to a memcpy of the framebuffer.
template <class Frame>
void TimeFrames(benchmark::State& state, StageRig& rig, Frame frame) {
  int rebuilt = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    if (UIRenderer* r = UIRenderer::Current()) rebuilt += r->LastStats().rebuilt ? 1 : 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
  const double memcpySeconds = bench::MedianMemcpySeconds(rig.backend.GetFramebuffer());
  state.counters["x_memcpy"] = seconds / memcpySeconds;
  state.counters["memcpy_us"] = memcpySeconds * 1e6;
  if (UIRenderer* r = UIRenderer::Current()) state.counters["layer_graphics"] = r->LastStats().fromLayer;
  // Frames that drew the layer anew (a full frame each): rare when the screen is idle.
  state.counters["rebuilt_share"] = double(rebuilt) / double(state.iterations());
}

void BM_Memcpy720x1280(benchmark::State& state) { bench::CopyFramebufferEachIteration(state, kWidth, kHeight); }
BENCHMARK(BM_Memcpy720x1280)->Unit(benchmark::kMicrosecond);

// arg 1: frames over the cached layer; 0: every frame a full redraw (the cost before the layer).
void BM_IdleStageFrame(benchmark::State& state) {
  StageRig rig;
  UIRenderer::Current()->SetLayerCaching(state.range(0) != 0);
  rig.session->RunFor(0.2);
  TimeFrames(state, rig, [&] { rig.session->Frame(1.0f / 60); });
}
BENCHMARK(BM_IdleStageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_StrokeStageFrame(benchmark::State& state) {
  StageRig rig;
  UIRenderer::Current()->SetLayerCaching(state.range(0) != 0);
  EventSystem& events = rig.session->Events();
  const Vector2 centre = rig.PictureCentre();
  events.InjectPointerDown(centre);
  for (int i = 0; i < 60; ++i) {
    events.InjectPointerMove({centre.x + float(i) * 4.0f, centre.y + float(i % 10) * 6.0f});
    rig.session->Frame(1.0f / 60);
  }
  float x = 0;
  TimeFrames(state, rig, [&] {
    // Back and forth over a short path, so the stroke keeps growing as a player's does.
    x = x > 100 ? 0 : x + 2;
    events.InjectPointerMove({centre.x - x, centre.y - x * 0.5f});
    rig.session->Frame(1.0f / 60);
  });
}
BENCHMARK(BM_StrokeStageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dm
