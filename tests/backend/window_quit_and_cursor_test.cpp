// Ending the window from outside (SIGTERM, SIGINT) and which cursor shows where.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/backend/sdl_window_backend.h"
#include "platform/backend/termination_request.h"
#include "platform/log.h"

namespace dm {
namespace {

// These tests follow a termination signal from the handler that records it to the Quit event the
// window backend reports, and check when the system cursor is visible. TerminationRequest replaces
// the signal handlers for its lifetime and puts the old ones back at the end; this counter shows
// whether the old handler ran. The window tests drive a backend on SDL's off-screen driver, where
// polling turns queued input and recorded signals into results.
std::atomic<int> g_previousHandlerCalls{0};
extern "C" void CountingHandler(int) { g_previousHandlerCalls.fetch_add(1); }

class TerminationRequestTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationRequestTest, ASignalIsRecordedInsteadOfEndingTheProcessAndTheOldHandlerComesBack) {
  const int signal = GetParam();
  // The process's own handling is kept in saved and put back by the last line, so later tests
  // don't inherit the counting handler.
  struct sigaction counting {}, saved {};
  counting.sa_handler = &CountingHandler;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(signal, &counting, &saved), 0);
  // Both signal parameters share the counter, so each run starts it from zero.
  g_previousHandlerCalls = 0;
  {
    TerminationRequest request;
    EXPECT_FALSE(TerminationRequest::Requested());
    {
      TerminationRequest second;  // a second one neither resets nor takes the handlers away
      // raise returns only after the handler has run in this thread, so the result can be read at
      // once.
      ASSERT_EQ(raise(signal), 0);
    }
    EXPECT_TRUE(TerminationRequest::Requested());
    EXPECT_EQ(TerminationRequest::Signal(), signal);
    // Zero means the old handler was replaced, not called along with the new one.
    EXPECT_EQ(g_previousHandlerCalls.load(), 0);
  }
  ASSERT_EQ(raise(signal), 0);
  EXPECT_EQ(g_previousHandlerCalls.load(), 1);
  sigaction(signal, &saved, nullptr);
}

TEST_P(TerminationRequestTest, ASecondSignalWhileTheFirstIsPendingEndsTheProcess) {
  const int signal = GetParam();
  // The block runs in a child process. Exit code 1 would mean the first signal was not recorded, 2
  // that the second was survived; only death by the signal itself passes.
  EXPECT_EXIT(
      {
        TerminationRequest request;
        raise(signal);
        if (!TerminationRequest::Requested()) std::_Exit(1);
        raise(signal);
        std::_Exit(2);
      },
      ::testing::KilledBySignal(signal), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationRequestTest, ::testing::Values(SIGTERM, SIGINT));

class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its video driver when it starts up, so this has to come before Create.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions options;
    options.width = 1280;  // bars left and right of a 405 x 720 game
    options.height = 720;
    window = SdlWindowBackend::Create(options);
    if (!window) GTEST_SKIP() << "SDL off-screen video driver not available";
    // Events from opening the window are dropped, so tests count only their own.
    Drain();
  }
  void TearDown() override {
    // This also runs after a skipped SetUp, when window is null and the reset does nothing.
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  std::vector<BackendEvent> Drain() {
    std::vector<BackendEvent> events;
    BackendEvent e;
    while (window->PollEvent(e)) events.push_back(e);
    return events;
  }
  // The motion goes through SDL's queue, and draining makes the backend process it before the
  // caller looks at the cursor.
  void MoveMouseTo(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window->Window());
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    Drain();
  }
  // SDL_QUERY reads the state without changing it.
  static bool ArrowShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

  ScopedLogCapture log;
  std::unique_ptr<SdlWindowBackend> window;
};

TEST_F(WindowBackendTest, SigtermArrivesAsOneQuitEvent) {
  ASSERT_EQ(raise(SIGTERM), 0);  // the process must survive this
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, BackendEvent::Kind::Quit);
  EXPECT_TRUE(log.Contains("Quit requested by signal 15"));
  EXPECT_TRUE(Drain().empty());  // asked once, told once
}

TEST_F(WindowBackendTest, TheArrowHidesOnlyOverTheGameWhileTheGameDrawsItsOwnCursor) {
  struct Step {
    const char* what;
    bool gameCursor;  // what the game asks for: true while its pen or eraser is shown
    int x, y;         // mouse position in the window; the game spans x 437…841
    bool arrow;
  };
  // The steps share one window, so each starts from the state the last one left. The game starts
  // at (1280 - 405) / 2, rounded down to 437, so x = 100 and x = 1000 lie on the bars.
  const Step steps[] = {
      {"no pen, over the game", false, 600, 300, true},
      {"pen over the game", true, 600, 300, false},
      {"pen dragged onto the left bar", true, 100, 300, true},
      {"pen back over the game", true, 500, 400, false},
      {"pen onto the right bar", true, 1000, 400, true},
      {"pen put away over the bar", false, 1000, 400, true},
      {"no pen, back over the game", false, 600, 300, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    MoveMouseTo(s.x, s.y);
    window->SetSystemCursorVisible(!s.gameCursor);
    EXPECT_EQ(ArrowShown(), s.arrow);
  }
}

}  // namespace
}  // namespace dm
