// The game's main loop in a window or headless.
#include "game_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "autoplayer.h"
#include "game_boot.h"
#include "startup_timer.h"
#include "platform/backend/headless_backend.h"
#include "platform/backend/sdl_window_backend.h"
#include "platform/backend/system_info.h"
#include "platform/backend/url_opener.h"
#include "platform/frame_pacer.h"
#include "platform/frame_timing.h"
#include "platform/log.h"
#include "platform/script/headless_script.h"
#include "platform/script/input_recorder.h"
#include "platform/script/script_runner.h"
#include "platform/ui/event_system.h"
#include "platform/ui/screen.h"
#include "scenes/game_session.h"
#include "shell/global_config.h"

namespace dm {
namespace {

constexpr double kDefaultHeadlessSeconds = 5.0;

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::shared_ptr<const GameContent> LoadContent(const LaunchOptions& options) {
  return GameContent::Load(GameBoot::AssetDir(), GlobalConfig::IsLocaleJP(), options.seed.value_or(1));
}

// False, after an error line listing the scenes there are, when --scene names none of them.
bool StartFirstScene(GameSession& session, const LaunchOptions& options) {
  Engine& engine = session.GetEngine();
  if (!options.scene.empty() && !engine.HasScene(options.scene)) {
    std::string names;
    for (const std::string& name : engine.SceneNames()) names += (names.empty() ? "" : ", ") + name;
    Log::Error("--scene: there is no scene " + options.scene + "; the scenes are " + names);
    return false;
  }
  engine.LoadScene(options.scene.empty() ? kLoadingSceneName : options.scene);
  return true;
}

// The first option given that only a headless run reads, or nothing: a window would ignore it.
std::string HeadlessOnlyOptionGiven(const LaunchOptions& options) {
  if (!options.scriptFile.empty()) return "--script";
  if (options.autoplayLevels) return "--autoplay";
  if (options.seconds) return "--seconds";
  if (options.frames) return "--frames";
  if (!options.screenshotFile.empty()) return "--screenshot";
  return {};
}

// A script whose actions (a long stroke, say) have not all been carried out when the longest run is
// over did not do what it says: that is a failed script, not a success.
int ReportScriptCutOff() {
  Log::Error("script: the run reached its longest time of " +
             std::to_string(static_cast<int>(HeadlessScript::kLongestRunSeconds)) +
             " s of game time before the script's last action and its effects were done");
  return kExitScriptFailed;
}

// With --record: every pointer stroke and pause of the session, written as a replayable script. The
// recording ends (and its "quit" line is written) when this goes, before the session does.
class SessionRecording {
 public:
  SessionRecording(GameSession& session, std::unique_ptr<InputRecorder> recorder)
      : _session(session), _recorder(std::move(recorder)) {}
  ~SessionRecording() {
    _session.Events().SetPointerObserver(nullptr);
    _session.SetPauseObserver(nullptr);
  }
  SessionRecording(const SessionRecording&) = delete;
  SessionRecording& operator=(const SessionRecording&) = delete;

 private:
  GameSession& _session;
  std::unique_ptr<InputRecorder> _recorder;
};

std::unique_ptr<SessionRecording> StartRecording(const LaunchOptions& options, GameSession& session) {
  if (options.recordFile.empty()) return nullptr;
  Engine& engine = session.GetEngine();
  auto recorder = std::make_unique<InputRecorder>(options.recordFile, [&engine] { return engine.Time(); });
  if (!recorder->IsOpen()) {
    Log::Error("--record: cannot write " + options.recordFile + "; the session is not recorded");
    return nullptr;
  }
  InputRecorder* sink = recorder.get();
  session.Events().SetPointerObserver(
      [sink](EventSystem::PointerPhase phase, Vector2 point) { sink->Pointer(phase, point, Screen::Size()); });
  session.SetPauseObserver([sink](bool paused) { sink->Pause(paused); });
  Log::Info("recording the session's input to " + options.recordFile);
  return std::make_unique<SessionRecording>(session, std::move(recorder));
}

// The built-in player's run: until it has solved its levels (or is stuck), then its summary line.
int RunAutoplay(const LaunchOptions& options, HeadlessBackend& backend, GameSession& session) {
  Autoplayer player(session, *options.autoplayLevels, options.fps);
  StartupTimer startup;
  if (!StartFirstScene(session, options)) return kExitBadUsage;
  const auto started = std::chrono::steady_clock::now();
  for (long i = 0; i < kMaxFrames && !player.Finished(); ++i) {
    if (!session.PumpEvents()) break;
    player.BeforeFrame();
    session.Frame(1.0f / options.fps);
    startup.AfterFrame(session.GetEngine());
    player.AfterFrame(backend.ScreenImage());
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string summary = player.Summary(wall);
  Log::Info(summary);
  std::printf("%s\n", summary.c_str());
  if (!options.screenshotFile.empty() && !backend.ScreenImage().SavePng(options.screenshotFile)) {
    Log::Error("cannot write screenshot " + options.screenshotFile);
    return kExitFailed;
  }
  return player.Failed() || player.Solved() < *options.autoplayLevels ? kExitScriptFailed : kExitOk;
}

int RunHeadless(const LaunchOptions& options) {
  HeadlessBackend backend(options.width, options.height);
  GameSession session(backend, LoadContent(options), options.fps);
  Engine& engine = session.GetEngine();
  const std::unique_ptr<SessionRecording> recording = StartRecording(options, session);
  if (options.autoplayLevels) return RunAutoplay(options, backend, session);

  std::unique_ptr<ScriptRunner> runner;
  if (!options.scriptFile.empty()) {
    HeadlessScript script = HeadlessScript::Load(options.scriptFile);
    if (!script.errors.empty()) {
      for (const std::string& error : script.errors) Log::Error(error);
      return kExitScriptFailed;
    }
    runner = std::make_unique<ScriptRunner>(engine, session.Events(), std::move(script), options.fps);
    runner->SetAnswerStrokeProvider([&session] { return session.AnswerStrokeOnScreen(); });
  }
  if (!StartFirstScene(session, options)) return kExitBadUsage;

  const bool limited = options.seconds || options.frames;
  const double seconds = options.seconds.value_or(runner ? HeadlessScript::kLongestRunSeconds : kDefaultHeadlessSeconds);
  // The options are checked on the command line; the clamp keeps the conversion defined regardless.
  const double wanted = std::round(seconds * options.fps) + (runner && !limited ? ScriptRunner::kSettleFrames : 0);
  const long frames = options.frames.value_or(
      wanted >= 1 ? static_cast<long>(std::min(wanted, static_cast<double>(kMaxFrames))) : 1);
  bool stopped = false;
  StartupTimer startup;
  for (long i = 0; i < frames; ++i) {
    if (!session.PumpEvents()) {
      stopped = true;
      break;
    }
    if (runner) runner->BeforeFrame();
    session.Frame(1.0f / options.fps);
    startup.AfterFrame(engine);
    if (runner) {
      runner->AfterFrame(backend.ScreenImage());
      if (runner->Failed() || runner->QuitRequested()) break;
      if (!limited && runner->Finished()) break;
    }
  }
  if (!options.screenshotFile.empty()) {
    if (backend.ScreenImage().SavePng(options.screenshotFile)) {
      Log::Info("screenshot written: " + options.screenshotFile);
    } else {
      Log::Error("cannot write screenshot " + options.screenshotFile);
      return kExitFailed;
    }
  }
  if (runner && !stopped && !runner->Finished()) {
    // Cut off by the longest run, the script failed; cut off by the caller's own limit, it is what they asked.
    if (!limited) return ReportScriptCutOff();
    Log::Warning("script: the run ended at its --seconds/--frames limit before the script's last action and "
                 "its effects were done");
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
  const std::unique_ptr<SessionRecording> recording = StartRecording(options, session);
  if (!StartFirstScene(session, options)) return kExitBadUsage;

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // 60 frames per second on a beat of deadlines; between frames the loop sleeps.
  FramePacer pacer(std::chrono::microseconds(1000000 / 60));
  pacer.Start(last);
  // Each frame's own work (events, the frame, its present), without the wait that paces it.
  FrameTiming timing;
  StartupTimer startup;
  auto workStart = Clock::now();
  while (session.PumpEvents()) {
    const auto now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    session.Frame(dt);
    startup.AfterFrame(session.GetEngine());
    const auto done = Clock::now();
    timing.Add(done - workStart);
    std::this_thread::sleep_until(pacer.Next(done));
    workStart = Clock::now();
  }
  Log::Info(timing.Summary());
  return 0;
}

}  // namespace

int RunGame(const LaunchOptions& options) {
  GameBoot boot;
  if (!boot.Start(options)) return 1;
  if (!options.lang.empty()) SystemInfo::SetLanguageOverride(options.lang);
  if (options.offline) SystemInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
  const bool headless = options.headless || !HasDisplay();
  if (const std::string option = HeadlessOnlyOptionGiven(options); !headless && !option.empty()) {
    Log::Error(option + " is for headless runs and a window would ignore it; add --headless");
    return kExitBadUsage;
  }
  UrlOpener::SetHeadless(headless);
  return headless ? RunHeadless(options) : RunWindow(options);
}

}  // namespace dm
