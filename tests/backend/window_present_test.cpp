// The window presents only what changed: after any run of frames it shows, pixel for pixel, what the
// headless screen image of the same frames holds, and an unchanged frame puts nothing into the window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_window_backend.h"
#include "platform/render/render_context.h"
#include "support/offscreen_window.h"

namespace dm {
namespace {

using WindowPresentTest = test::OffscreenWindowTest;

SDL_Surface* SurfaceOf(SdlWindowBackend& window) { return SDL_GetWindowSurface(window.Window()); }

// The window's pixel at (x, y), top-left origin, as an opaque ARGB word.
std::uint32_t Shown(SdlWindowBackend& window, int x, int y) {
  SDL_Surface* s = SurfaceOf(window);
  Uint32 raw = 0;
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * std::size_t(s->pitch);
  std::memcpy(&raw, row + std::size_t(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

int DifferingPixels(SdlWindowBackend& window, HeadlessBackend& headless) {
  const Framebuffer& screen = headless.ScreenImage();
  SDL_Surface* s = SurfaceOf(window);
  if (!s || s->w != screen.Width() || s->h != screen.Height()) return -1;
  int differing = 0;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) differing += Shown(window, x, y) != screen.ReadArgb(x, y);
  return differing;
}

void Paint(Framebuffer& frame, Rect lowerLeftRect, Color color) {
  RenderContext rc(frame);
  rc.FillRect(lowerLeftRect, color);
}

TEST_F(WindowPresentTest, AfterEachFrameTheWindowShowsWhatTheHeadlessScreenHolds) {
  struct Step {
    const char* what;
    std::function<void(Backend&)> change;
  };
  const Color pastel{0.3f, 0.55f, 0.7f, 1};
  const std::vector<Step> steps = {
      {"first frame",
       [&](Backend& b) {
         b.SetLetterboxColor(pastel);
         b.GetFramebuffer().Clear(Color::Red());
       }},
      {"a small spot",
       [](Backend& b) {
         Paint(b.GetFramebuffer(), {20, 30, 3, 3}, Color::Blue());
       }},
      {"nothing changed", [](Backend&) {}},
      {"two spots far apart",
       [](Backend& b) {
         Framebuffer& f = b.GetFramebuffer();
         Paint(f, {0, 0, 2, 2}, Color::Green());
         Paint(f, {float(f.Width() - 5), float(f.Height() - 1), 5, 1}, Color::Green());
       }},
      {"the bars took another colour", [](Backend& b) { b.SetLetterboxColor(Color::Yellow()); }},
      {"the bars' colour again, the game redrawn the same",
       [](Backend& b) {
         b.SetLetterboxColor(Color::Yellow());
         Paint(b.GetFramebuffer(), {20, 30, 3, 3}, Color::Blue());
       }},
      {"a full redraw in another colour", [](Backend& b) { b.GetFramebuffer().Clear(Color::White()); }},
  };
  const struct { int width, height; } screens[] = {{540, 960}, {1280, 720}, {600, 1300}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    auto window = Open(screen.width, screen.height);
    if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
    HeadlessBackend headless(screen.width, screen.height);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(*window);
      step.change(headless);
      window->Present();
      EXPECT_EQ(DifferingPixels(*window, headless), 0);
    }
  }
}

TEST_F(WindowPresentTest, AResizedWindowShowsTheNewLayoutWhole) {
  auto window = Open(540, 960);
  if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
  window->SetLetterboxColor(Color::Green());
  window->GetFramebuffer().Clear(Color::Red());
  window->Present();
  SDL_SetWindowSize(window->Window(), 1280, 720);
  BackendEvent e;
  bool resized = false;
  while (window->PollEvent(e)) resized = resized || e.kind == BackendEvent::Kind::Resized;
  if (!resized) {
    // The driver told nothing yet: the present itself notices the new surface and asks for a new frame.
    window->Present();
    while (window->PollEvent(e)) resized = resized || e.kind == BackendEvent::Kind::Resized;
  }
  ASSERT_TRUE(resized);
  HeadlessBackend headless(1280, 720);
  headless.SetLetterboxColor(Color::Green());
  for (Backend* b : {static_cast<Backend*>(window.get()), static_cast<Backend*>(&headless)}) {
    b->GetFramebuffer().Clear(Color::Red());
    Paint(b->GetFramebuffer(), {10, 10, 4, 4}, Color::Blue());
  }
  window->Present();
  EXPECT_EQ(DifferingPixels(*window, headless), 0);
}

// What the window surface holds stands for what the display was sent: a mark put there by hand stays
// while frames leave its pixel alone, and a changed pixel elsewhere still arrives.
TEST_F(WindowPresentTest, OnlyChangedPixelsAreCopiedIntoTheWindow) {
  auto window = Open(540, 960);
  if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
  window->GetFramebuffer().Clear(Color::Red());
  window->Present();
  SDL_Surface* s = SurfaceOf(*window);
  const Uint32 mark = SDL_MapRGB(s->format, 1, 2, 3);
  std::memcpy(static_cast<std::uint8_t*>(s->pixels) + 400 * std::size_t(s->pitch) + 100 * s->format->BytesPerPixel,
              &mark, s->format->BytesPerPixel);
  window->Present();  // the same frame
  EXPECT_EQ(Shown(*window, 100, 400), 0xFF010203u);
  Paint(window->GetFramebuffer(), {500, 10, 1, 1}, Color::Blue());  // lower-left origin: row 949 from the top
  window->Present();
  EXPECT_EQ(Shown(*window, 100, 400), 0xFF010203u);
  EXPECT_EQ(Shown(*window, 500, 949), 0xFF0000FFu);
  // Drawing the marked pixel's own colour again is no change either; drawing another colour there is.
  Paint(window->GetFramebuffer(), {100, 559, 1, 1}, Color::Green());
  window->Present();
  EXPECT_EQ(Shown(*window, 100, 400), 0xFF00FF00u);
}

}  // namespace
}  // namespace dm
