// Cost of one full gallery frame (update, animation, layout, drawing) at 720 × 1280 next to a
// memcpy of the same framebuffer, and of dispatching one pointer drag among 60 ray-cast targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memcpy_baseline.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_data.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_root.h"
#include "scenes/gallery_scene.h"

namespace dm {
namespace {

void BM_GalleryFrame(benchmark::State& state) {
  ScopedLogCapture quiet;
  Engine engine;
  engine.SetFixedFrameRate(60);
  UiRoot ui(engine, 720, 1280);
  RegisterGalleryScene(engine);
  engine.LoadScene(kGallerySceneName);
  for (int i = 0; i < 30; ++i) engine.Step(1.0f / 60);  // warm the raster and text caches
  std::vector<double> frames;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0f / 60);
    frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(ui.Renderer().Target().Data());
  }
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  const double memcpy = bench::MedianMemcpySeconds(ui.Renderer().Target());
  state.counters["median_ms"] = median * 1e3;
  state.counters["memcpy_us"] = memcpy * 1e6;
  state.counters["x_memcpy"] = median / memcpy;  // goal: ≤ 20
  state.counters["widgets"] = ui.Renderer().LastStats().graphics;
  if (const char* png = std::getenv("DOODLEMERE_BENCH_PNG")) ui.Renderer().Target().SavePng(png);
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FramebufferMemcpy(benchmark::State& state) {
  Framebuffer fb(720, 1280);
  std::vector<std::uint8_t> copy(fb.SizeBytes());
  for (auto _ : state) {
    std::memcpy(copy.data(), fb.Data(), fb.SizeBytes());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FramebufferMemcpy)->Unit(benchmark::kMicrosecond);

// Counts the drags it receives, like a line drawer; optionally moves a cursor object as it does.
class DragSink : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  void OnPointerDown(PointerEventData&) override {}
  void OnDrag(PointerEventData& e) override {
    ++drags;
    last = e.pointerCurrentRaycast.worldPosition;
    if (cursor) cursor->Transform().SetPosition({e.position.x, e.position.y, 0});
  }
  int drags = 0;
  Vector3 last;
  SceneObject* cursor = nullptr;
};

// range(0): the handler leaves the scene alone; range(1): it moves a cursor, so the next ray cast
// rebuilds its target list first (the line drawer's case).
void BM_PointerDragAmong60Targets(benchmark::State& state) {
  Engine engine;
  engine.SetFixedFrameRate(60);
  UiRoot ui(engine, 720, 1280);
  SceneObject* root = engine.CreateObject("Canvas");
  root->AddComponent<Canvas>(RenderMode::Overlay);
  // 59 buttons in a 6 × 10 grid on a panel, with the drawing surface under them.
  SceneObject* surface = engine.CreateObject("LineDrawer", root);
  surface->Transform().Stretch();
  surface->AddComponent<Graphic>();
  auto* sink = surface->AddComponent<DragSink>();
  for (int i = 0; i < 59; ++i) {
    SceneObject* b = engine.CreateObject("Btn" + std::to_string(i), root);
    b->Transform().Place({0, 1}, {150, 150}, {100.0f + 170 * (i % 6), -100.0f - 170 * (i / 6)});
    b->AddComponent<Graphic>();
  }
  if (state.range(0) == 1) sink->cursor = engine.CreateObject("Cursor", root);
  engine.Step(1.0f / 60);
  EventSystem& events = ui.Events();
  // Press on the surface between the buttons, past the drag threshold, then drag back and forth.
  events.InjectPointerDown({360, 40});
  events.InjectPointerMove({380, 40});
  events.ProcessInput();
  float x = 380;
  float dx = 1;
  for (auto _ : state) {
    x += dx;
    if (x > 700 || x < 20) dx = -dx;
    events.InjectPointerMove({x, 40});
    events.ProcessInput();
  }
  benchmark::DoNotOptimize(sink->last);
  state.counters["drags"] = sink->drags;
  events.InjectPointerUp({x, 40});
  events.ProcessInput();
}
BENCHMARK(BM_PointerDragAmong60Targets)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace dm
