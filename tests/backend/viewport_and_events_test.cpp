// Letterboxing and the translation of SDL mouse, touch and window events into the one pointer.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <deque>

#include "platform/backend/sdl_event_translator.h"
#include "platform/backend/viewport_layout.h"

namespace dm {
namespace {

// These tests check the path from SDL input to the game's single pointer. ViewportLayout fits a
// framebuffer of the wanted aspect into the drawable and turns window points or normalized touch
// positions into framebuffer coordinates with a lower-left origin. SdlEventTranslator uses such a
// layout to append zero or more BackendEvents for each SDL event. It keeps state between events,
// namely who holds the pointer, its last position and whether the game is paused, so the order of
// the Feed calls matters in each test.
TEST(ViewportLayoutTest, KeepsTheAspectAndCentresTheFramebuffer) {
  struct Case {
    const char* name;
    int ww, wh, dw, dh;
    int fbW, fbH, offX, offY;
  };
  // Columns are window size in points, drawable size in pixels, then the expected framebuffer and
  // bars in pixels. In "too wide" the height limits: 960 * 9 / 16 = 540 columns, leaving (1000 -
  // 540) / 2 = 230 on each side. In "too tall" the width limits: 540 * 16 / 9 = 960 rows, leaving
  // 120 above and below. An empty window still yields a 1 x 1 framebuffer rather than a zero size.
  const Case cases[] = {
      {"exact", 540, 960, 540, 960, 540, 960, 0, 0},
      {"too wide", 1000, 960, 1000, 960, 540, 960, 230, 0},
      {"too tall", 540, 1200, 540, 1200, 540, 960, 0, 120},
      {"HiDPI", 540, 960, 1080, 1920, 1080, 1920, 0, 0},
      {"HiDPI and wide", 800, 960, 1600, 1920, 1080, 1920, 260, 0},
      {"tiny", 0, 0, 0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewportLayout v = ViewportLayout::Compute(c.ww, c.wh, c.dw, c.dh, 9.0f / 16.0f);
    EXPECT_EQ(v.framebufferWidth, c.fbW);
    EXPECT_EQ(v.framebufferHeight, c.fbH);
    EXPECT_EQ(v.offsetX, c.offX);
    EXPECT_EQ(v.offsetY, c.offY);
  }
}

// Window points are taken at their centre, hence the added 0.5, and y is flipped: point (0, 0)
// becomes (0.5, 960 - 0.5). Normalized positions get no such half: 0.25 from the top is 240 rows
// down, so y is 960 - 240 = 720.
TEST(ViewportLayoutTest, MapsWindowPointsToLowerLeftFramebufferPixels) {
  const ViewportLayout plain = ViewportLayout::Compute(540, 960, 540, 960, 9.0f / 16.0f);
  EXPECT_EQ(plain.FromWindowPoint(0, 0), (Vector2{0.5f, 959.5f}));      // top-left pixel
  EXPECT_EQ(plain.FromWindowPoint(539, 959), (Vector2{539.5f, 0.5f}));  // bottom-right pixel
  EXPECT_EQ(plain.FromNormalized(0.5f, 0.25f), (Vector2{270, 720}));

  // Two drawable pixels per point and a bar of 260 pixels, so both the scale and the offset enter
  // the result.
  const ViewportLayout hidpi = ViewportLayout::Compute(800, 960, 1600, 1920, 9.0f / 16.0f);
  // Window point (130, 0) is drawable pixel 261, i.e. framebuffer column 1 past the bar.
  EXPECT_EQ(hidpi.FromWindowPoint(130, 0), (Vector2{1, 1919}));
  // The left bar lies at negative x: outside the game.
  EXPECT_LT(hidpi.FromWindowPoint(10, 480).x, 0);
}

class TranslatorTest : public ::testing::Test {
 protected:
  // With equal window and drawable sizes and no bars, expected positions need only the flip and
  // the half-pixel shift.
  TranslatorTest() { translator.SetLayout(ViewportLayout::Compute(540, 960, 540, 960, 9.0f / 16.0f)); }

  // The deque is new on each call, so the result holds just what this one event produced, while
  // the translator keeps its state for the next call.
  std::deque<BackendEvent> Feed(const SDL_Event& e) {
    std::deque<BackendEvent> out;
    translator.Translate(e, out);
    return out;
  }
  // The default mouse id 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks a copy made from a
  // touch.
  static SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  // x and y are normalized to 0..1 with the origin at the top left, as SDL reports fingers.
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }
  static void ExpectPointer(const std::deque<BackendEvent>& events, PointerInput::Phase phase, Vector2 pos,
                            bool pressed) {
    // The size must hold before events[0] is read; the assertion leaves this helper when it does
    // not.
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, BackendEvent::Kind::Pointer);
    EXPECT_EQ(events[0].pointer.phase, phase);
    EXPECT_EQ(events[0].pointer.position, pos);
    EXPECT_EQ(events[0].pointer.pressed, pressed);
  }

  SdlEventTranslator translator;
};

TEST_F(TranslatorTest, MouseBecomesThePointer) {
  using P = PointerInput::Phase;
  ExpectPointer(Feed(Motion(10, 20)), P::Moved, {10.5f, 939.5f}, false);
  // The press is part of the state: the next motion reports pressed as true although the SDL
  // motion event here sets no button.
  ExpectPointer(Feed(Button(SDL_MOUSEBUTTONDOWN, 10, 20)), P::Down, {10.5f, 939.5f}, true);
  ExpectPointer(Feed(Motion(30, 40)), P::Moved, {30.5f, 919.5f}, true);
  ExpectPointer(Feed(Button(SDL_MOUSEBUTTONUP, 30, 40)), P::Up, {30.5f, 919.5f}, false);
  // Other buttons and the mouse copies SDL makes of touches are not the pointer.
  EXPECT_TRUE(Feed(Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)).empty());
  EXPECT_TRUE(Feed(Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Feed(Motion(5, 5, SDL_TOUCH_MOUSEID)).empty());
  EXPECT_TRUE(Feed(Button(SDL_MOUSEBUTTONUP, 30, 40)).empty());  // no press to end
}

TEST_F(TranslatorTest, FirstFingerOwnsThePointerUntilItLifts) {
  using P = PointerInput::Phase;
  ExpectPointer(Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)), P::Down, {270, 480}, true);
  // Finger 7 holds the pointer, so neither finger 8 nor the mouse gets through, whatever they do.
  EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)).empty());    // second finger
  EXPECT_TRUE(Feed(Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f)).empty());
  EXPECT_TRUE(Feed(Button(SDL_MOUSEBUTTONDOWN, 5, 5)).empty());         // mouse while touching
  EXPECT_TRUE(Feed(Motion(5, 5)).empty());
  // 0.25 * 540 = 135 and 960 - 0.75 * 960 = 240.
  ExpectPointer(Feed(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.75f)), P::Moved, {135, 240}, true);
  // Lifting a finger that does not hold the pointer must not end the press of the one that does.
  EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 8, 0.2f, 0.2f)).empty());
  ExpectPointer(Feed(Finger(SDL_FINGERUP, 7, 0.25f, 0.75f)), P::Up, {135, 240}, false);
  // Free again: the next finger takes over.
  ExpectPointer(Feed(Finger(SDL_FINGERDOWN, 8, 0, 0)), P::Down, {0, 960}, true);
}

// Two conditions pause the game, lost focus and a minimised window, and an event appears only when
// the combined state changes. It resumes once neither holds.
TEST_F(TranslatorTest, MinimiseAndFocusLossPauseOnce) {
  const auto pauseOf = [](const std::deque<BackendEvent>& events) {
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back().kind, BackendEvent::Kind::ApplicationPause);
    return events.back().paused;
  };
  // X11 maps a new window with HIDDEN then SHOWN: neither is a pause.
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_HIDDEN)).empty());
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_SHOWN)).empty());
  EXPECT_TRUE(pauseOf(Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST))));
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_MINIMIZED)).empty());  // still paused
  EXPECT_TRUE(Feed(Window(SDL_WINDOWEVENT_RESTORED)).empty());   // focus not back yet
  EXPECT_FALSE(pauseOf(Feed(Window(SDL_WINDOWEVENT_FOCUS_GAINED))));
  // Focus is held here, so minimising alone pauses and restoring alone resumes.
  EXPECT_TRUE(pauseOf(Feed(Window(SDL_WINDOWEVENT_MINIMIZED))));
  EXPECT_FALSE(pauseOf(Feed(Window(SDL_WINDOWEVENT_RESTORED))));
}

TEST_F(TranslatorTest, PauseDuringAPressReleasesItFirst) {
  Feed(Button(SDL_MOUSEBUTTONDOWN, 100, 100));
  Feed(Motion(120, 130));
  // The window event carries no position, so the release uses the last one seen: (120.5, 960 -
  // 130.5). It precedes the pause, so the press has ended by the time the game is paused.
  const auto events = Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, BackendEvent::Kind::Pointer);
  EXPECT_EQ(events[0].pointer.phase, PointerInput::Phase::Up);
  EXPECT_EQ(events[0].pointer.position, (Vector2{120.5f, 829.5f}));
  EXPECT_EQ(events[1].kind, BackendEvent::Kind::ApplicationPause);
  // The real button-up that follows later is not a second release.
  EXPECT_TRUE(Feed(Button(SDL_MOUSEBUTTONUP, 120, 130)).empty());
}

TEST_F(TranslatorTest, CloseAndQuitEndTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Either event alone yields exactly one Quit.
  for (const SDL_Event& e : {quit, Window(SDL_WINDOWEVENT_CLOSE)}) {
    const auto events = Feed(e);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, BackendEvent::Kind::Quit);
  }
}

}  // namespace
}  // namespace dm
