// Stage screen speed: a pen drag event, an eraser drag event, and a whole frame while drawing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/line_drawer.h"

namespace dm {
namespace {

// The game scene at 720 x 1280, settled, with a stroke pressed at the picture's centre.
struct StageScreenRig {
  // Declared before the session, which is built on it, so it is destroyed after the session.
  HeadlessBackend backend{720, 1280};
  std::unique_ptr<GameSession> session;
  Vector2 centre;

  explicit StageScreenRig(bool eraser) {
    Log::ClearSinks();
    // Replaces the store before the consent value is written, so that value goes to memory and
    // each rig starts from an empty store.
    Prefs::SetStore(SqliteStore::InMemory());
    // Consent given, so the stage screen plays.
    Prefs::Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    session = std::make_unique<GameSession>(backend, GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1), 60.0f);
    session->GetEngine().LoadScene(kGameSceneName);
    session->RunFor(0.5);
    // Needs the loaded scene for the singleton, and comes before the press so the stroke starts in
    // the chosen mode.
    LineDrawer::Singleton->SetIsEraserStage(eraser);
    centre = LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld({500, 500}));
    session->Events().InjectPointerDown(centre);
    // Handles the press at once without running a frame, so the pointer is already down when the
    // benchmarks send moves.
    session->Events().ProcessInput();
  }
  // Screen pixels per world unit (the texture has one texel per world unit).
  float Scale() const { return LineDrawer::Singleton->_canvas->ScaleFactor(); }
};

void BM_PenDragEvent(benchmark::State& state) {
  StageScreenRig rig(false);
  EventSystem& events = rig.session->Events();
  float offset = 0;
  for (auto _ : state) {
    // Runs 3, 6, up to 201, then drops to 0, so one event in each cycle of 68 spans the whole path
    // back. No frame runs in this loop: only event handling is timed.
    offset = offset > 200 ? 0 : offset + 3;
    events.InjectPointerMove({rig.centre.x + offset, rig.centre.y + offset * 0.5f});
    events.ProcessInput();
  }
  state.counters["points"] = static_cast<double>(LineDrawer::Singleton->Positions().size());
}
BENCHMARK(BM_PenDragEvent);

void BM_EraserDragEvent20px(benchmark::State& state) {
  StageScreenRig rig(true);
  EventSystem& events = rig.session->Events();
  const float step = 20.0f * rig.Scale();  // 20 texels of the 1080 x 1920 eraser texture
  bool right = false;
  for (auto _ : state) {
    // The press was at the centre, so the first move goes right and the next returns; every event
    // covers one full step.
    right = !right;
    events.InjectPointerMove({rig.centre.x + (right ? step : 0), rig.centre.y});
    events.ProcessInput();
  }
  state.counters["texture_w"] = LineDrawer::Singleton->EraserTexture()->Width();
}
BENCHMARK(BM_EraserDragEvent20px);

void BM_StageFrameWhileDrawing(benchmark::State& state) {
  StageScreenRig rig(false);
  EventSystem& events = rig.session->Events();
  // Untimed lead-in: the stroke reaches 236 pixels right of the centre in a sawtooth up to 54
  // pixels high.
  for (int i = 0; i < 60; ++i) {
    events.InjectPointerMove({rig.centre.x + i * 4.0f, rig.centre.y + (i % 10) * 6.0f});
    rig.session->Frame(1.0f / 60);
  }
  float x = 0;
  for (auto _ : state) {
    // Runs 2, 4, up to 102, then 0, on the side of the centre the lead-in left free.
    x = x > 100 ? 0 : x + 2;
    events.InjectPointerMove({rig.centre.x - x, rig.centre.y - x});
    rig.session->Frame(1.0f / 60);
  }
}
BENCHMARK(BM_StageFrameWhileDrawing)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFramebuffer720x1280(benchmark::State& state) {
  // Four bytes per pixel, 3,686,400 in all; both buffers are filled before timing starts.
  std::vector<unsigned char> a(720 * 1280 * 4, 1), b(720 * 1280 * 4);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Together with the clobber, keeps the compiler from dropping a copy nobody reads.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFramebuffer720x1280)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dm
