// The headless and window backends, URL opener, haptics and system information.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/haptics.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_window_backend.h"
#include "platform/backend/system_info.h"
#include "platform/backend/url_opener.h"
#include "platform/log.h"
#include "platform/render/render_context.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

// The checks follow the polls one by one: after each PollEvent the test looks at the state that
// event should have changed, the pointer, the pause flag or the framebuffer. Moving a check above
// its poll would ask about an event that has not been delivered yet.
TEST(HeadlessBackendTest, DeliversInjectedEventsInOrderAndTracksThePointer) {
  // 90 x 160 is exactly 9:16, so the framebuffer covers the whole screen and its width equals the
  // screen's. The later 180 x 320 keeps that ratio, which is why its width can be compared
  // directly too.
  HeadlessBackend backend(90, 160);
  EXPECT_TRUE(backend.IsHeadless());
  EXPECT_EQ(backend.GetFramebuffer().Width(), 90);
  backend.Inject(BackendEvent::Pointer(PointerInput::Phase::Down, {10, 20}, true));
  backend.Inject(BackendEvent::Pause(true));
  backend.Inject(BackendEvent::Resize(180, 320));
  BackendEvent e;
  ASSERT_TRUE(backend.PollEvent(e));
  EXPECT_EQ(e.pointer.phase, PointerInput::Phase::Down);
  EXPECT_EQ(backend.PointerPosition(), (Vector2{10, 20}));
  EXPECT_TRUE(backend.PointerPressed());
  ASSERT_TRUE(backend.PollEvent(e));
  EXPECT_EQ(e.kind, BackendEvent::Kind::ApplicationPause);
  EXPECT_TRUE(e.paused);
  ASSERT_TRUE(backend.PollEvent(e));
  EXPECT_EQ(backend.GetFramebuffer().Width(), 180);
  // Three events went in and three came out, so following the pointer and resizing add no events
  // of their own.
  EXPECT_FALSE(backend.PollEvent(e));
}

TEST(HeadlessBackendTest, WritesRequestedScreenshotsAtPresent) {
  test::TempDir dir;
  // On a square screen of 32 the 9:16 area is only 18 columns wide (32 · 9/16). The width of 32
  // expected from the file below therefore means that the screenshot holds the screen with its
  // bars, not the bare framebuffer.
  HeadlessBackend backend(32, 32);
  backend.GetFramebuffer().Clear(Color::Red());
  const std::string good = (dir / "shot.png").string();
  const std::string bad = (dir / "no-such-dir" / "shot.png").string();
  backend.Present();  // nothing requested: nothing written
  EXPECT_FALSE(std::filesystem::exists(good));
  ScopedLogCapture log;
  // Both requests wait for the same Present. The one that fails is logged and stays out of
  // WrittenScreenshots, and it must not cost the other its file.
  backend.RequestScreenshot(good);
  backend.RequestScreenshot(bad);
  backend.Present();
  EXPECT_TRUE(std::filesystem::exists(good));
  EXPECT_EQ(backend.WrittenScreenshots(), std::vector<std::string>{good});
  EXPECT_TRUE(log.Contains("Could not write screenshot " + bad));
  // The PNG holds the frame.
  const auto asset = ImageCache().Load(good);
  EXPECT_EQ(asset->Width(), 32);
  EXPECT_FALSE(asset->IsPlaceholder());
}

class SdlWindowBackendTest : public ::testing::Test {
 protected:
  // The variable has to be set before Create, because SDL picks its video driver when video is
  // initialised. A null backend skips the test instead of failing it, so machines without this
  // driver still pass.
  void SetUp() override {
    // SDL's off-screen video driver: a real window object without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    backend = SdlWindowBackend::Create(WindowOptions{});
    if (!backend) GTEST_SKIP() << "SDL off-screen video driver not available";
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when backend is null, and reset() accepts that.
    // The window goes first, while the environment still names the driver it was opened with.
    backend.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  std::unique_ptr<SdlWindowBackend> backend;
};

TEST_F(SdlWindowBackendTest, OpensAPortraitFramebufferAndTranslatesEvents) {
  EXPECT_FALSE(backend->IsHeadless());
  Framebuffer& fb = backend->GetFramebuffer();
  const ViewportLayout& layout = backend->Layout();
  // Cross-multiplying tests the 9:16 ratio in whole numbers, with no rounding: 540 x 960 would
  // give 8640 on both sides.
  EXPECT_EQ(fb.Width() * 16, fb.Height() * 9);
  EXPECT_EQ(fb.Width(), layout.framebufferWidth);
  {
    // The inner scope ends the RenderContext, and with it the drawing, before Present shows the
    // frame.
    RenderContext rc(fb);
    rc.FillRect({0, 0, 100, 100}, Color::Blue());
  }
  backend->Present();

  // Opening a window makes SDL queue events of its own. They are dropped here so that the list
  // collected below starts with the two pushed ones.
  BackendEvent drained;
  while (backend->PollEvent(drained)) {
  }
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = SDL_GetWindowID(backend->Window());
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 0;
  press.button.y = 0;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on error.
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);

  std::vector<BackendEvent> events;
  BackendEvent e;
  while (backend->PollEvent(e)) events.push_back(e);
  // At least two, not exactly two, since the window may still report something in between; the
  // loop below looks for the two kinds it needs.
  ASSERT_GE(events.size(), 2u);
  bool sawDown = false, sawQuit = false;
  for (const BackendEvent& ev : events) {
    if (ev.kind == BackendEvent::Kind::Pointer && ev.pointer.phase == PointerInput::Phase::Down) {
      sawDown = true;
      EXPECT_EQ(ev.pointer.position, layout.FromWindowPoint(0, 0));
      EXPECT_GT(ev.pointer.position.y, fb.Height() - 3.0f);  // top of the screen, y up
    }
    if (ev.kind == BackendEvent::Kind::Quit) sawQuit = true;
  }
  EXPECT_TRUE(sawDown);
  EXPECT_TRUE(sawQuit);
  // No release was pushed, so the button still counts as held.
  EXPECT_TRUE(backend->PointerPressed());
}

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler is static state of UrlOpener and this lambda holds the fixture's this pointer.
    // TearDown has to remove it, or a later Open would call into a destroyed fixture. Returning
    // true lets Open report success for each URL that gets this far.
    UrlOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    UrlOpener::SetHandler(nullptr);
    UrlOpener::SetHeadless(false);
  }
  std::vector<std::string> opened;
};

TEST_F(UrlOpenerTest, OnlyWebAndMailUrlsPass) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // A known scheme is not enough: web URLs need a host and mail URLs need content, so "mailto:"
  // fails while "mailto:?subject=Hi" passes without a recipient. Mail header names are limited,
  // and %61ttach, which is "attach" with an escaped a, is refused as well. A raw line break is
  // refused, but the escaped %0A inside a body is fine. The split literal before "31m" ends the
  // hex escape, which would otherwise swallow the digits.
  const Case cases[] = {
      {"https://example.com/app", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@example.com?subject=Feedback%20Doodlemere", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"mailto:", false},
      {"--help", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nINFO forged", false},
      {"example.com", false},
      {"https://example.com/\x1b[2J", false},
      {"https://example.com/\x7f", false},
      {"https://example.com/\xc2\x85next", false},           // C1 next line
      {"https://example.com/\xc2\x9b" "31m", false},            // C1 control sequence introducer
      {"https://example.com/\xe2\x80\xaegnp.exe", false},    // right-to-left override
      {"https://example.com/\xe2\x81\xa6x", false},          // left-to-right isolate
      {"https://example.com/\xe2\x80\x8fx", false},          // right-to-left mark
      {"https://example.com/\xd8\x9cx", false},               // Arabic letter mark
      {"https://example.com/\xff", false},                    // not UTF-8
      {"https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xc3\xa9t\xc3\xa9", true},  // plain non-ASCII text is fine
      {"mailto:a@example.com?cc=b@example.com&bcc=c@example.com&subject=Hi&body=Line%0AOne", true},
      {"mailto:a@example.com?to=b@example.com&Subject=Hi", true},
      {"mailto:?subject=Hi", true},
      {"mailto:a@example.com?attach=/home/me/.ssh/id_rsa", false},
      {"mailto:a@example.com?subject=Hi&attachment=x", false},
      {"mailto:a@example.com?subject=Hi&from=boss@example.com", false},
      {"mailto:a@example.com?%61ttach=x", false},
      {"mailto:a@example.com?body=x&in-reply-to=y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A capture per row makes the line count below belong to one URL; opened is shared by the rows
    // and has to be cleared for the same reason.
    ScopedLogCapture log;
    opened.clear();
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
    EXPECT_EQ(UrlOpener::Open(c.url), c.allowed);
    EXPECT_EQ(opened.size(), c.allowed ? 1u : 0u);
    EXPECT_EQ(log.Sink().ContainsExactly(std::string("Opening URL: ") + c.url), c.allowed);
    if (!c.allowed) {
      // IsAllowed and Open have both seen the URL by now, yet together they may leave only one
      // warning.
      ASSERT_EQ(log.Sink().Lines().size(), 1u);
      EXPECT_EQ(log.Sink().Lines()[0].level, LogLevel::Warning);
      EXPECT_EQ(log.Sink().Lines()[0].message.find('\n'), std::string::npos);
    }
  }
}

TEST_F(UrlOpenerTest, RefusedUrlIsLoggedWithVisibleEscapes) {
  ScopedLogCapture log;
  // The literal is split after \x85 because the E of ERROR is a hex digit and would become part of
  // the escape.
  EXPECT_FALSE(UrlOpener::Open("https://x.example/\xc2\x85" "ERROR forged\xe2\x80\xae\x1b[31m"));
  ASSERT_EQ(log.Sink().Lines().size(), 1u);
  const std::string& message = log.Sink().Lines()[0].message;
  EXPECT_NE(message.find("https://x.example/\\u0085ERROR forged\\u202e\\x1b[31m"), std::string::npos) << message;
  EXPECT_TRUE(opened.empty());
}

TEST_F(UrlOpenerTest, HeadlessModeOnlyLogs) {
  // Without the fixture's handler, the success reported below can only come from headless mode.
  UrlOpener::SetHandler(nullptr);
  UrlOpener::SetHeadless(true);
  ScopedLogCapture log;
  EXPECT_TRUE(UrlOpener::Open("https://example.com/store"));
  EXPECT_TRUE(log.Sink().ContainsExactly("Opening URL: https://example.com/store"));
  EXPECT_EQ(log.Sink().Lines().size(), 1u);
}

TEST(HapticsTest, ImpactGoesToTheHandlerAndIsSilentWithoutPads) {
  int impacts = 0;
  Haptics::SetHandler([&] { ++impacts; });
  Haptics::LightImpact();
  Haptics::LightImpact();
  EXPECT_EQ(impacts, 2);
  // The lambda refers to the local counter, so it must be gone before the test returns. From here
  // on an impact has only the open pads to go to.
  Haptics::SetHandler(nullptr);
  EXPECT_EQ(Haptics::OpenPadCount(), 0);
  Haptics::LightImpact();  // no pad: nothing happens, nothing breaks
  EXPECT_EQ(impacts, 2);
  // A failed open must leave the count at zero instead of keeping an empty entry.
  Haptics::OpenPad(12345);  // no such device
  EXPECT_EQ(Haptics::OpenPadCount(), 0);
}

class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* var : kVars) {
      const char* v = std::getenv(var);
      // The value is copied into a string because a later setenv may invalidate the pointer from
      // getenv. An unset variable is kept as nullopt, apart from one set to an empty text, so that
      // TearDown can restore either state.
      saved.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [var, value] : saved) {
      if (value) setenv(var, value->c_str(), 1);
      else unsetenv(var);
    }
    SystemInfo::ResetOverrides();
  }
  // A test that changes another locale variable has to add it here, or the change leaks into the
  // tests after it.
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(SystemInfoTest, LanguageOfLocale) {
  struct Case {
    const char* locale;
    const char* code;
  };
  // The code is the part before "_", "-" or ".", in lower case, and may have three letters. "C",
  // "POSIX", an empty text and a single letter name no language and give an empty code.
  const Case cases[] = {{"ja_JP.UTF-8", "ja"}, {"en_US", "en"}, {"pt-BR", "pt"}, {"DE", "de"}, {"fil_PH", "fil"},
                        {"C", ""},          {"C.UTF-8", ""}, {"POSIX", ""}, {"", ""}, {"x", ""}};
  for (const Case& c : cases) EXPECT_EQ(SystemInfo::LanguageOfLocale(c.locale), c.code) << c.locale;
}

TEST_F(SystemInfoTest, LanguageFromEnvironmentAndOverride) {
  // These two outrank LANG, so values from the machine running the test could decide the result.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  // LANGUAGE is a list in order of preference, separated by colons; its first entry wins.
  setenv("LANGUAGE", "ja:en", 1);
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(SystemInfo::SystemLanguage(), "ja");
  setenv("LANGUAGE", "", 1);
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(SystemInfo::SystemLanguage(), "en");  // no usable locale
  // The override beats the environment and is put in lower case; an empty one gives the decision
  // back to the environment.
  SystemInfo::SetLanguageOverride("JA");
  EXPECT_EQ(SystemInfo::SystemLanguage(), "ja");
  SystemInfo::SetLanguageOverride("");
  EXPECT_EQ(SystemInfo::SystemLanguage(), "en");
}

TEST_F(SystemInfoTest, ReachabilityOverrideAndDeviceFacts) {
  SystemInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
  EXPECT_EQ(SystemInfo::Reachability(), NetworkReachability::NotReachable);
  SystemInfo::SetReachabilityOverride(std::nullopt);
  const NetworkReachability probed = SystemInfo::Reachability();
  // Without an override the answer depends on the machine, so both results are accepted.
  EXPECT_TRUE(probed == NetworkReachability::NotReachable || probed == NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(SystemInfo::DeviceModel().empty());
  EXPECT_NE(SystemInfo::OperatingSystem().find("Linux"), std::string::npos);
}

}  // namespace
}  // namespace dm
