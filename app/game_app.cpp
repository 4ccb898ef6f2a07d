// The game's main loop in a window or headless.
#include "game_app.h"

#include <chrono>
#include <thread>

#include "game_boot.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_window_backend.h"
#include "platform/backend/system_info.h"
#include "platform/backend/url_opener.h"
#include "platform/log.h"
#include "platform/script/headless_script.h"
#include "platform/script/script_runner.h"
#include "scenes/game_session.h"

namespace dm {
namespace {

constexpr double kDefaultHeadlessSeconds = 5.0;
constexpr double kLongestScriptRunSeconds = 600.0;

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::shared_ptr<const GameContent> LoadContent(const LaunchOptions& options) {
  return GameContent::Load(GameBoot::AssetDir(), SystemInfo::SystemLanguage() == "ja", options.seed.value_or(1));
}

void StartFirstScene(GameSession& session, const LaunchOptions& options) {
  session.GetEngine().LoadScene(options.scene.empty() ? kLoadingSceneName : options.scene);
}

int RunHeadless(const LaunchOptions& options) {
  HeadlessBackend backend(options.width, options.height);
  GameSession session(backend, LoadContent(options), options.fps);
  Engine& engine = session.GetEngine();

  std::unique_ptr<ScriptRunner> runner;
  if (!options.scriptFile.empty()) {
    HeadlessScript script = HeadlessScript::Load(options.scriptFile);
    if (!script.errors.empty()) {
      for (const std::string& error : script.errors) Log::Error(error);
      return ScriptRunner::kActionFailedExitCode;
    }
    runner = std::make_unique<ScriptRunner>(engine, session.Events(), std::move(script), options.fps);
    runner->SetAnswerStrokeProvider([&session] { return session.AnswerStrokeOnScreen(); });
  }
  StartFirstScene(session, options);

  const bool limited = options.seconds || options.frames;
  const double seconds = options.seconds.value_or(runner ? kLongestScriptRunSeconds : kDefaultHeadlessSeconds);
  const long frames = options.frames.value_or(static_cast<long>(seconds * options.fps + 0.5));
  for (long i = 0; i < frames; ++i) {
    if (!session.PumpEvents()) break;
    if (runner) runner->BeforeFrame();
    session.Frame(1.0f / options.fps);
    if (runner) {
      runner->AfterFrame(backend.GetFramebuffer());
      if (runner->Failed() || runner->QuitRequested()) break;
      if (!limited && runner->Done()) break;
    }
  }
  if (!options.screenshotFile.empty()) {
    if (backend.GetFramebuffer().SavePng(options.screenshotFile)) {
      Log::Info("screenshot written: " + options.screenshotFile);
    } else {
      Log::Error("cannot write screenshot " + options.screenshotFile);
      return 1;
    }
  }
  return runner ? runner->ExitCode() : 0;
}

int RunWindow(const LaunchOptions& options) {
  WindowOptions windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  auto backend = SdlWindowBackend::Create(windowOptions);
  if (!backend) return 1;
  GameSession session(*backend, LoadContent(options), 0);
  StartFirstScene(session, options);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  const auto frameBudget = std::chrono::microseconds(1000000 / 60);
  while (session.PumpEvents()) {
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    session.Frame(dt);
    // Without vsync (e.g. under Xvfb) pace to 60 frames per second ourselves.
    if (!backend->HasVSync()) std::this_thread::sleep_until(now + frameBudget);
  }
  return 0;
}

}  // namespace

int RunGame(const LaunchOptions& options) {
  GameBoot boot;
  if (!boot.Start(options)) return 1;
  if (!options.lang.empty()) SystemInfo::SetLanguageOverride(options.lang);
  if (options.offline) SystemInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
  const bool headless = options.headless || !HasDisplay();
  UrlOpener::SetHeadless(headless);
  return headless ? RunHeadless(options) : RunWindow(options);
}

}  // namespace dm
