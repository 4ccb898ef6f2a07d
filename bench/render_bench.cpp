// Cost of one busy UI frame (~60 mixed draws at 720×1280) compared with copying the framebuffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "memcpy_baseline.h"
#include "platform/render/render_context.h"

namespace dm {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

const char* kIconSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">
  <circle cx="48" cy="48" r="44" fill="#ffd166" stroke="#3d3d3d" stroke-width="6"/>
  <path d="M30 50 L44 64 L68 34" fill="none" stroke="#3d3d3d" stroke-width="8" stroke-linecap="round"/>
</svg>)";

struct Scene {
  Sprite stage;
  Sprite icon;
  std::shared_ptr<Texture> stripes;
  std::vector<Vector2> stroke;
  std::vector<std::string> labels;
};

Scene& GetScene() {
  static Scene scene = [] {
    Scene s;
    const std::string stagePath = std::string(DOODLEMERE_ASSET_DIR) + "/Stages/001_Before.svg";
    const std::filesystem::path iconPath = std::filesystem::temp_directory_path() / "doodlemere_bench_icon.svg";
    std::ofstream(iconPath) << kIconSvg;
    s.stage = Sprite::FromFile(stagePath);
    s.icon = Sprite::FromFile(iconPath.string());
    s.stripes = std::make_shared<Texture>(32, 8);
    for (int x = 0; x < 32; ++x) {
      for (int y = 0; y < 8; ++y) {
        s.stripes->SetPixel(x, y, ((x + y) / 8) % 2 ? Color::FromHex(0x7EC8E3) : Color::FromHex(0x4BA3C7));
      }
    }
    s.stripes->Apply();
    for (int i = 0; i < 120; ++i) {
      const float t = float(i) / 119.0f;
      s.stroke.push_back({120 + 480 * t, 700 + 120 * std::sin(t * 9.0f)});
    }
    s.labels = {"Next", "Hint", "Stages", "Room", "Collection", "Settings", "Sound", "Vibration",
                "Buy", "Close", "Get", "Day 12"};
    return s;
  }();
  return scene;
}

// One frame in the spirit of the stage screen with its HUD and an open list of buttons.
void DrawFrame(Framebuffer& fb, float phase) {
  Scene& s = GetScene();
  fb.Clear(Color::FromHex(0xFCEFE6));
  RenderContext rc(fb);
  // Paper card and the stage picture.
  rc.FillRoundedRect({40, 260, 640, 760}, 36, Color::White());
  rc.StrokeRoundedRect({40, 260, 640, 760}, 36, 3, Color::FromHex(0xE5D5C8));
  rc.DrawSprite(s.stage, {60, 300, 600, 680});
  // The player's stroke.
  rc.DrawPolyline(s.stroke, 14, Color::FromHex(0x333333), Color::FromHex(0x333333), true);
  // HUD: level label, coin counter with icon, present bar with scrolling stripes.
  TextStyle title;
  title.size = 56;
  title.bold = true;
  title.color = Color::FromHex(0x3D3D3D);
  rc.DrawText(title, "Day 12", {0, 1120, 720, 90});
  TextStyle coin;
  coin.size = 36;
  coin.color = Color::FromHex(0x3D3D3D);
  rc.FillRoundedRect({470, 1060, 220, 56}, 28, Color::FromHex(0xFFF4D6));
  rc.DrawSprite(s.icon, {478, 1064, 48, 48});
  rc.DrawText(coin, "1 240", {530, 1060, 150, 56}, TextAnchor::MiddleLeft);
  rc.FillRoundedRect({160, 1040, 280, 28}, 14, Color::FromHex(0xE8E0D8));
  {
    ScopedClip clip(rc, {160, 1040, 200, 28});
    rc.DrawTexture(*s.stripes, {160, 1040, 200, 28}, Color::White(), {-phase, 0, 6, 1});
  }
  // A rotated badge, as the page turn and popups rotate things.
  {
    ScopedTransform t(rc, Matrix2D::TRS({600, 960}, 12, {1, 1}));
    rc.FillRoundedRect({-60, -22, 120, 44}, 22, Color::FromHex(0xFF8FA3));
    TextStyle badge;
    badge.size = 24;
    badge.bold = true;
    badge.color = Color::White();
    rc.DrawText(badge, "NEW", {-60, -22, 120, 44});
  }
  // Bottom bar of buttons: rounded rect, icon, label (12 buttons, 3 draws each).
  TextStyle label;
  label.size = 22;
  label.color = Color::FromHex(0x3D3D3D);
  for (int i = 0; i < 12; ++i) {
    const float x = 24 + float(i % 6) * 114;
    const float y = 24 + float(i / 6) * 110;
    rc.FillRoundedRect({x, y, 104, 100}, 20, Color::FromHex(0xFFFFFF));
    rc.DrawSprite(s.icon, {x + 28, y + 42, 48, 48});
    rc.DrawText(label, s.labels[i], {x, y + 6, 104, 32});
  }
}

void BM_FramebufferMemcpy(benchmark::State& state) { bench::CopyFramebufferEachIteration(state, kWidth, kHeight); }
BENCHMARK(BM_FramebufferMemcpy);

void BM_MixedUiFrame(benchmark::State& state) {
  Framebuffer fb(kWidth, kHeight);
  DrawFrame(fb, 0);  // warm the caches: rasters and layouts are made once, as in the game
  float phase = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    phase += 0.01f;
    DrawFrame(fb, phase);
    benchmark::DoNotOptimize(fb.Data());
  }
  const double frameSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(state.iterations());
  // Time per frame relative to one memcpy of the same framebuffer (target ≤ 20).
  const double memcpySeconds = bench::MedianMemcpySeconds(fb, 50);
  state.counters["x_memcpy"] = frameSeconds / memcpySeconds;
  state.counters["memcpy_us"] = memcpySeconds * 1e6;
  if (const char* png = std::getenv("DOODLEMERE_BENCH_PNG")) fb.SavePng(png);  // to eyeball the frame
}
BENCHMARK(BM_MixedUiFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dm
