// The one letterbox rule: where the game's 9:16 area sits on any screen, that the window and the
// headless backend both follow it, and what the bars around the area show.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>
#include <memory>
#include <string>

#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_event_translator.h"
#include "platform/backend/sdl_window_backend.h"
#include "platform/backend/viewport_layout.h"
#include "platform/render/render_context.h"
#include "support/offscreen_window.h"

namespace dm {
namespace {

// One row serves the rule itself, the headless backend and the window. The expected numbers are
// written out instead of being taken from ViewportLayout, so a wrong rule cannot confirm itself.
struct ScreenCase {
  const char* name;
  int width, height;           // the screen (--size, or the window in pixels)
  int fbW, fbH, offX, offY;    // worked out by hand: the largest 9:16 area, centred
};

// 600 / (9/16) = 1066.7 → 1067 rows, (1300 − 1067) / 2 = 116; 720 · 9/16 = 405 columns, (1280 − 405) / 2 = 437.
const ScreenCase kScreens[] = {
    {"phone size, no bars", 540, 960, 540, 960, 0, 0},
    {"full HD portrait, no bars", 1080, 1920, 1080, 1920, 0, 0},
    {"tall phone: bars above and below", 600, 1300, 600, 1067, 0, 116},
    {"landscape laptop: bars left and right", 1280, 720, 405, 720, 437, 0},
    {"landscape full HD", 1920, 1080, 608, 1080, 656, 0},
    {"square", 800, 800, 450, 800, 175, 0},
    {"smallest square", 64, 64, 36, 64, 14, 0},
    {"one pixel too narrow for 9:16", 539, 960, 539, 958, 0, 1},
    {"very thin strip", 64, 8192, 64, 114, 0, 4039},
};

// Whichever side is too long gets the bars. At 539 x 960 the full width would need 539 · 16/9 =
// 958.2 rows, so 958 are used and the two left over become one row above and one below.
TEST(LetterboxRuleTest, TheLargestCentredNineBySixteenAreaOfEveryScreen) {
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    const ViewportLayout v = ViewportLayout::ForScreen(c.width, c.height);
    EXPECT_EQ(v.framebufferWidth, c.fbW);
    EXPECT_EQ(v.framebufferHeight, c.fbH);
    EXPECT_EQ(v.offsetX, c.offX);
    EXPECT_EQ(v.offsetY, c.offY);
    // Bars exist as soon as either side of the game area falls short of the screen, even by two
    // rows.
    EXPECT_EQ(v.HasBars(), c.fbW != c.width || c.fbH != c.height);
    // The bars on the two sides differ by at most the odd pixel.
    EXPECT_LE(std::abs((c.width - v.framebufferWidth - v.offsetX) - v.offsetX), 1);
    // With 600 x 1300 there are 233 spare rows: 116 go above and 117 below. The offset is rounded
    // down, so the odd pixel lands on the right or at the bottom.
    EXPECT_LE(std::abs((c.height - v.framebufferHeight - v.offsetY) - v.offsetY), 1);
  }
}

TEST(LetterboxRuleTest, PointsOnTheBarsFallOutsideTheGameAndPointsInsideMapToTheirPixel) {
  struct Case {
    const char* name;
    int width, height;
    float x, y;      // a screen point, top-left origin
    bool inGame;
    Vector2 pixel;   // framebuffer position (lower-left origin) when inside
  };
  // A point maps to the centre of its pixel, and y is turned over. Column 841 gives 841 − 437 +
  // 0.5 = 404.5, and row 719 of 720 gives 720 − 719 − 0.5 = 0.5. The rows come in pairs on both
  // sides of an edge, where an offset wrong by one would show.
  const Case cases[] = {
      {"1280x720 left bar", 1280, 720, 100, 360, false, {}},
      {"1280x720 right bar", 1280, 720, 1200, 360, false, {}},
      {"1280x720 last bar column", 1280, 720, 436, 0, false, {}},
      {"1280x720 first game column, top row", 1280, 720, 437, 0, true, {0.5f, 719.5f}},
      {"1280x720 last game column, bottom row", 1280, 720, 841, 719, true, {404.5f, 0.5f}},
      {"1280x720 first column of the right bar", 1280, 720, 842, 10, false, {}},
      {"600x1300 top bar", 600, 1300, 300, 50, false, {}},
      {"600x1300 bottom bar", 600, 1300, 300, 1250, false, {}},
      {"600x1300 first game row", 600, 1300, 0, 116, true, {0.5f, 1066.5f}},
      {"600x1300 last game row", 600, 1300, 599, 1182, true, {599.5f, 0.5f}},
      {"600x1300 first row of the bottom bar", 600, 1300, 10, 1183, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewportLayout v = ViewportLayout::ForScreen(c.width, c.height);
    const Vector2 p = v.FromWindowPoint(c.x, c.y);
    // FromWindowPoint does not clamp, which is what makes this test possible: column 436 comes out
    // as −0.5 and column 842 as 405.5, both outside 0 to 405. The upper bounds are exclusive.
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < float(v.framebufferWidth) && p.y < float(v.framebufferHeight);
    EXPECT_EQ(inside, c.inGame) << p.x << ", " << p.y;
    if (c.inGame) {
      EXPECT_EQ(p, c.pixel);
    }
  }
}

// A frame whose top-left pixel is blue and the rest red, so position and orientation both show.
void PaintMarkedFrame(Framebuffer& frame) {
  frame.Clear(Color::Red());
  // The context lives until the function returns, so the drawing is finished before a caller reads
  // or presents the frame.
  RenderContext rc(frame);
  rc.FillRect({0, float(frame.Height() - 1), 1, 1}, Color::Blue());  // lower-left origin: the top row
}

TEST(HeadlessLetterboxTest, TheScreenShowsTheFrameInsideBarsOfTheLetterboxColour) {
  const Color pastel = Color::FromHex(0xFDEFE6);
  // The colours are written again as ARGB words, so the check does not lean on the conversion it
  // is testing.
  const std::uint32_t pastelArgb = 0xFFFDEFE6u, red = 0xFFFF0000u, blue = 0xFF0000FFu;
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend(c.width, c.height);
    backend.SetLetterboxColor(pastel);
    Framebuffer& frame = backend.GetFramebuffer();
    ASSERT_EQ(frame.Width(), c.fbW);
    ASSERT_EQ(frame.Height(), c.fbH);
    PaintMarkedFrame(frame);
    const Framebuffer& screen = backend.ScreenImage();
    ASSERT_EQ(screen.Width(), c.width);
    ASSERT_EQ(screen.Height(), c.height);
    // Blue exactly at the offset with red right beside it rules out a shifted, mirrored or
    // upside-down copy, since the frame has just one blue pixel.
    EXPECT_EQ(screen.ReadArgb(c.offX, c.offY), blue);
    EXPECT_EQ(screen.ReadArgb(c.offX + 1, c.offY), red);
    EXPECT_EQ(screen.ReadArgb(c.offX + c.fbW - 1, c.offY + c.fbH - 1), red);
    // No screen in the table has bars in both directions, so each runs at most one of these two
    // blocks. They look at the pixels touching the game on both sides, for 1280 x 720 columns 436
    // and 842, because a gap or an overlap would appear there first.
    if (c.offX > 0) {
      EXPECT_EQ(screen.ReadArgb(c.offX - 1, c.offY), pastelArgb);
      EXPECT_EQ(screen.ReadArgb(c.offX + c.fbW, c.height - 1), pastelArgb);
      EXPECT_EQ(screen.ReadArgb(0, 0), pastelArgb);
    }
    if (c.offY > 0) {
      EXPECT_EQ(screen.ReadArgb(c.offX, c.offY - 1), pastelArgb);
      EXPECT_EQ(screen.ReadArgb(c.width - 1, c.offY + c.fbH), pastelArgb);
    }
  }
}

TEST(HeadlessLetterboxTest, EachScreenImageShowsTheFrameAndTheBarsAsTheyAreNow) {
  struct Step {
    const char* what;
    int width, height;  // screen size; a change arrives as a Resized event
    Color bars, game;
    int barX, barY, gameX, gameY;  // a bar pixel and a game pixel of that screen
  };
  // All steps run on one backend, and each changes something the step before left behind: the
  // game's colour, the bars' colour or the size. An image kept from an earlier step would show the
  // wrong colour or size. The sampled pixels have to lie in a bar and in the game area of that
  // row's screen.
  const Step steps[] = {
      {"first image", 1280, 720, Color::Green(), Color::Red(), 10, 10, 600, 10},
      {"the game drew again", 1280, 720, Color::Green(), Color::Blue(), 1270, 700, 440, 700},
      {"the bars took another colour", 1280, 720, Color::Yellow(), Color::Blue(), 10, 10, 600, 10},
      {"the screen turned tall", 600, 1300, Color::Yellow(), Color::Red(), 300, 20, 300, 600},
      {"back to wide", 1280, 720, Color::Yellow(), Color::Green(), 1270, 10, 600, 10},
  };
  HeadlessBackend backend(1280, 720);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Comparing the width is enough, because no two sizes in the table share one. The event has to
    // be polled before the new size is used.
    if (backend.Layout().drawableWidth != s.width) {
      backend.Inject(BackendEvent::Resize(s.width, s.height));
      BackendEvent e;
      ASSERT_TRUE(backend.PollEvent(e));
    }
    backend.SetLetterboxColor(s.bars);
    // Drawn after the resize, so that the colour fills the framebuffer of the new size.
    backend.GetFramebuffer().Clear(s.game);
    const Framebuffer& screen = backend.ScreenImage();
    ASSERT_EQ(screen.Width(), s.width);
    // A framebuffer of one pixel turns each Color into the word to expect, through the same Clear
    // that the game's frame went through.
    Framebuffer bar(1, 1), game(1, 1);
    bar.Clear(s.bars);
    game.Clear(s.game);
    EXPECT_EQ(screen.ReadArgb(s.barX, s.barY), bar.ReadArgb(0, 0));
    EXPECT_EQ(screen.ReadArgb(s.gameX, s.gameY), game.ReadArgb(0, 0));
  }
}

// The start at 540 x 960 has no bars, so the offset has to move from 0 to 437. Afterwards the
// screen image is 1280 wide while the framebuffer keeps only 720 · 9/16 = 405 columns.
TEST(HeadlessLetterboxTest, AResizeLaysTheScreenOutAgainByTheSameRule) {
  HeadlessBackend backend(540, 960);
  backend.Inject(BackendEvent::Resize(1280, 720));
  BackendEvent e;
  ASSERT_TRUE(backend.PollEvent(e));
  // The game hears about its own area, not the screen.
  EXPECT_EQ(e.width, 405);
  EXPECT_EQ(e.height, 720);
  EXPECT_EQ(backend.GetFramebuffer().Width(), 405);
  EXPECT_EQ(backend.Layout().offsetX, 437);
  EXPECT_EQ(backend.ScreenImage().Width(), 1280);
}

using WindowLetterboxTest = test::OffscreenWindowTest;

TEST_F(WindowLetterboxTest, TheWindowAndTheHeadlessScreenAreLaidOutAlike) {
  for (const ScreenCase& c : kScreens) {
    if (c.width < 90 || c.height < 160) continue;  // below the window's minimum size
    SCOPED_TRACE(c.name);
    auto window = Open(c.width, c.height);
    if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
    const HeadlessBackend headless(c.width, c.height);
    const ViewportLayout& w = window->Layout();
    const ViewportLayout& h = headless.Layout();
    EXPECT_EQ(w.framebufferWidth, h.framebufferWidth);
    EXPECT_EQ(w.framebufferHeight, h.framebufferHeight);
    EXPECT_EQ(w.offsetX, h.offsetX);
    EXPECT_EQ(w.offsetY, h.offsetY);
    // Agreeing with each other is not enough, as both could share a mistake; the framebuffer is
    // also held against the numbers in the table.
    EXPECT_EQ(window->GetFramebuffer().Width(), c.fbW);
    EXPECT_EQ(window->GetFramebuffer().Height(), c.fbH);
  }
}

// What the window shows after Present, as ARGB words, top row first.
std::vector<std::uint32_t> ReadWindow(SdlWindowBackend& window, int width, int height) {
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  // The surface belongs to the window, so it is not freed here.
  SDL_Surface* surface = SDL_GetWindowSurface(window.Window());
  // Each failure, be it no surface, another size or a failed conversion, ends in an empty vector,
  // which the caller takes as a reason to skip. Converting to ARGB8888 gives words in the same
  // layout as ReadArgb, whatever format the window uses.
  if (!surface || surface->w != width || surface->h != height ||
      SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                        SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
    pixels.clear();
  return pixels;
}

TEST_F(WindowLetterboxTest, TheWindowShowsPixelForPixelWhatTheHeadlessScreenshotHolds) {
  // 0.3 · 255 = 76.5 and 0.7 · 255 = 178.5, so two different ways of rounding would differ by one
  // in the bars.
  const Color pastel{0.3f, 0.55f, 0.7f, 1};  // channels between two bytes: both must round alike
  for (const ScreenCase& c : kScreens) {
    // The two negations are equal when both offsets are zero or neither is, so this passes over
    // the screens without bars.
    if (c.width < 90 || c.height < 160 || !c.offX == !c.offY) continue;  // the screens with bars
    SCOPED_TRACE(c.name);
    auto window = Open(c.width, c.height);
    if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
    HeadlessBackend headless(c.width, c.height);
    // Both get the same calls through the Backend interface, which leaves the way they compose the
    // screen as the only source of a difference.
    for (Backend* backend : {static_cast<Backend*>(window.get()), static_cast<Backend*>(&headless)}) {
      backend->SetLetterboxColor(pastel);
      PaintMarkedFrame(backend->GetFramebuffer());
    }
    window->Present();
    const std::vector<std::uint32_t> shown = ReadWindow(*window, c.width, c.height);
    if (shown.empty()) GTEST_SKIP() << "this renderer cannot read its pixels back";
    const Framebuffer& screenshot = headless.ScreenImage();
    // Counted and checked once: a 1280 x 720 screen has 921,600 pixels, and a failure for each
    // would bury the result.
    int differing = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // A window surface may carry no alpha, so it is forced to opaque before the comparison.
        // The screenshot is compared as it is and therefore has to be opaque itself.
        if ((shown[std::size_t(y) * std::size_t(c.width) + std::size_t(x)] | 0xFF000000u) != screenshot.ReadArgb(x, y))
          ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(LetterboxTranslationTest, APressOnABarIsNoPressButAPressInTheGameFollowsThePointerOntoTheBars) {
  using P = PointerInput::Phase;
  struct Event {
    Uint32 type;
    int x, y;  // window point for the mouse; for a finger, x and y are thousandths of the window
  };
  struct Case {
    const char* name;
    std::vector<Event> input;
    std::vector<P> delivered;
  };
  // 1280 x 720: the game spans x 437…841.
  const Case cases[] = {
      {"mouse click on the left bar", {{SDL_MOUSEBUTTONDOWN, 100, 300}, {SDL_MOUSEBUTTONUP, 100, 300}}, {}},
      {"mouse click on the right bar", {{SDL_MOUSEBUTTONDOWN, 900, 300}, {SDL_MOUSEBUTTONUP, 900, 300}}, {}},
      {"press on the bar, release in the game",
       {{SDL_MOUSEBUTTONDOWN, 100, 300}, {SDL_MOUSEBUTTONUP, 600, 300}}, {}},
      {"mouse click in the game", {{SDL_MOUSEBUTTONDOWN, 600, 300}, {SDL_MOUSEBUTTONUP, 600, 300}}, {P::Down, P::Up}},
      {"drag from the game onto the bar",
       {{SDL_MOUSEBUTTONDOWN, 600, 300}, {SDL_MOUSEMOTION, 100, 300}, {SDL_MOUSEBUTTONUP, 100, 300}},
       {P::Down, P::Moved, P::Up}},
      {"finger down on the bar", {{SDL_FINGERDOWN, 50, 500}, {SDL_FINGERUP, 50, 500}}, {}},
      {"finger down in the game", {{SDL_FINGERDOWN, 500, 500}, {SDL_FINGERUP, 950, 500}}, {P::Down, P::Up}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each case, so that a press remembered from one row cannot affect the
    // next. The layout has to be set before the first event, because it decides what is a bar.
    SdlEventTranslator translator;
    translator.SetLayout(ViewportLayout::ForScreen(1280, 720));
    std::deque<BackendEvent> out;
    for (const Event& in : c.input) {
      SDL_Event e{};
      e.type = in.type;
      if (in.type == SDL_FINGERDOWN || in.type == SDL_FINGERUP) {
        // Down and up carry the same id, which makes them one touch.
        e.tfinger.fingerId = 1;
        // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse,
        // which comes in window points.
        e.tfinger.x = float(in.x) / 1000.0f;
        e.tfinger.y = float(in.y) / 1000.0f;
      } else if (in.type == SDL_MOUSEMOTION) {
        e.motion.x = in.x;
        e.motion.y = in.y;
      } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = in.x;
        e.button.y = in.y;
      }
      translator.Translate(e, out);
    }
    std::vector<P> phases;
    for (const BackendEvent& e : out) phases.push_back(e.pointer.phase);
    EXPECT_EQ(phases, c.delivered);
  }
}

// Pushes one left click at a window point and returns the pointer events the backend delivers.
std::vector<BackendEvent> ClickAt(SdlWindowBackend& window, int x, int y) {
  BackendEvent e;
  // Events left from opening the window or from an earlier click are thrown away, so the returned
  // list belongs to this click alone.
  while (window.PollEvent(e)) {
  }
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event press{};
    press.type = type;
    press.button.windowID = SDL_GetWindowID(window.Window());
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = x;
    press.button.y = y;
    SDL_PushEvent(&press);
  }
  std::vector<BackendEvent> pointer;
  while (window.PollEvent(e)) {
    // Other kinds are dropped, as the window may add events of its own between the two pushes.
    if (e.kind == BackendEvent::Kind::Pointer) pointer.push_back(e);
  }
  return pointer;
}

TEST_F(WindowLetterboxTest, ClicksReachTheGameThroughTheLetterbox) {
  auto window = Open(1280, 720);
  if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
  EXPECT_TRUE(ClickAt(*window, 200, 300).empty());  // left of the game: not a press at all
  // Expected are the press and the release. Column 637 lies 200 columns into the game, which gives
  // 200.5, and row 300 from the top gives 720 − 300 − 0.5 = 419.5 from the bottom.
  const auto inGame = ClickAt(*window, 437 + 200, 300);
  ASSERT_EQ(inGame.size(), 2u);
  EXPECT_EQ(inGame[0].pointer.position, (Vector2{200.5f, 419.5f}));
}

}  // namespace
}  // namespace dm
