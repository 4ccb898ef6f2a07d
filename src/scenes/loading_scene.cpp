// Builder of the loading scene.
#include "scenes/loading_scene.h"

#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "shell/animated_progressbar.h"
#include "shell/load_scene_script.h"

namespace dm {
namespace {

const Color kSoftText = Color::FromHex(0x6B6B80);

// The loading scene's words in the player's language; the title is the game's name in both.
struct LoadingTexts {
  const char* subtitle;
  const char* loading;
};
constexpr LoadingTexts kEnglishTexts{"Draw the missing piece", "Loading…"};
constexpr LoadingTexts kJapaneseTexts{"たりないものを描こう", "読み込み中…"};

// Diagonal two-tone stripes that tile seamlessly.
std::shared_ptr<Texture> MakeStripeTexture() {
  constexpr int kSize = 64;
  auto texture = std::make_shared<Texture>(kSize, kSize);
  const Color light = Color::FromHex(0x8FD3F4), dark = Color::FromHex(0x5FB8E8);
  // The band number is (x + y) / 32, and even bands are light. Moving by 64 along either axis adds
  // two bands and so keeps the colour: x + y = 0 gives band 0 and x + y = 64 gives band 2, both
  // light. That is why the edges meet when the texture repeats; another size must stay even.
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) texture->SetPixel(x, y, ((x + y) / (kSize / 2)) % 2 == 0 ? light : dark);
  }
  texture->Apply();
  return texture;
}

void BuildLoadingScene(Engine& engine, const std::filesystem::path& assetDir, bool japanese) {
  const LoadingTexts& texts = japanese ? kJapaneseTexts : kEnglishTexts;
  SceneKit kit{engine, assetDir};
  SceneObject* root = kit.Root("LoadingCanvas", CanvasKind::Overlay, SortOrder{0});
  // Each entry is a centre offset and a radius. A square of side 2r with corner radius r comes out
  // as a circle, so r = 110 gives a dot 220 across.
  for (const auto& [x, y, r] : {std::tuple{-420.f, 820.f, 110.f}, {430.f, 620.f, 70.f}, {-380.f, -700.f, 80.f},
                                {420.f, -820.f, 120.f}}) {
    kit.Panel(kit.Node(root, "Dot", {0.5f, 0.5f}, {2 * r, 2 * r}, {x, y}), palette::kBackgroundDots, {.cornerRadius = r});
  }
  SceneObject* logo = kit.Node(root, "Logo", {0.5f, 0.5f}, {260, 260}, {0, 420});
  kit.Picture(logo, "ui/game/pencil.svg");
  kit.Label(kit.Node(root, "Title", {0.5f, 0.5f}, {1000, 180}, {0, 170}), "Doodlemere", {.size = 132});
  kit.Label(kit.Node(root, "Subtitle", {0.5f, 0.5f}, {1000, 90}, {0, 50}), texts.subtitle,
            {.size = 50, .color = kSoftText, .weight = FontWeight::Regular});

  SceneObject* track = kit.Node(root, "BarTrack", {0.5f, 0.5f}, {820, 76}, {0, -260});
  // The corner radius is half the track's height of 76, which makes the ends full half circles.
  kit.Panel(track, palette::kBarTrack, {.cornerRadius = 38});
  track->AddComponent<Mask>();
  // Anchored and pivoted at its left middle, the bar keeps its left edge fixed when its width
  // changes. It starts 10 in, and 800 x 56 inside 820 x 76 leaves a margin of 10 on every side.
  SceneObject* bar = kit.Node(track, "Bar", {0, 0.5f}, {800, 56}, {10, 0}, {0, 0.5f});
  auto* raw = bar->AddComponent<RawImage>();
  raw->SetTexture(MakeStripeTexture());
  // Dividing the bar's size by the 64-pixel tile gives 12.5 repeats across and 0.875 down, so one
  // texel covers one unit and the stripes are not stretched. Change these numbers together with
  // the bar's size.
  raw->uvRect = {0, 0, 800.0f / 64.0f, 56.0f / 64.0f};
  raw->SetRaycastTarget(false);
  kit.Label(kit.Node(root, "Loading", {0.5f, 0.5f}, {600, 80}, {0, -370}), texts.loading,
            {.size = 44, .color = kSoftText, .weight = FontWeight::Regular});

  auto* progress = bar->AddComponent<AnimatedProgressbar>();
  progress->m_barUI = raw;
  progress->m_speed = 0.02f;
  // The script sits on an object of its own outside the canvas, and reaches the bar only through
  // the pointer set here. The scene name must match the one the game scene is registered under.
  auto* script = engine.CreateObject("LoadSceneScript")->AddComponent<LoadSceneScript>();
  script->_progressBar = progress;
  script->_firstGameSceneName = kGameSceneName;
}

}  // namespace

void RegisterLoadingScene(Engine& engine, const std::filesystem::path& assetDir, bool japanese) {
  // The path and the language flag are captured by value because the builder is kept by the engine
  // and can run after the caller's arguments are gone.
  engine.RegisterScene(kLoadingSceneName, [assetDir, japanese](Engine& e) { BuildLoadingScene(e, assetDir, japanese); });
}

}  // namespace dm
