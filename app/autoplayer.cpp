#include "autoplayer.h"

#include <cstdio>

#include "platform/log.h"
#include "resident_memory.h"
#include "platform/ui/button.h"
#include "scenes/game_session.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"
#include "state/total_coin.h"

namespace dm {
namespace {

// What the player taps when it is up, in this order: what blocks the screen first, Next last.
constexpr const char* kTapOrder[] = {"BtnConsentOK", "BtnAdClose", "BtnRatingNotNow", "BtnSkinGet", "BtnNext"};
constexpr const char* kAdClose = "BtnAdClose";
// Frames to leave the game after each action before the next decision (a tap's panel animates in,
// a stroke is judged the frame after its release).
constexpr int kFramesAfterTap = 12;
constexpr int kFramesAfterStroke = 30;
// Once the last level is solved and the next one set up: time for the last coins to land.
constexpr double kSettleSeconds = 2.0;
// A progress line with the resident memory every this many solved levels.
constexpr int kProgressEvery = 10;

}  // namespace

Autoplayer::Autoplayer(GameSession& session, int levels, float fps)
    : _session(session), _runner(session.GetEngine(), session.Events(), HeadlessScript{}, fps), _levels(levels), _fps(fps) {
  _runner.SetAnswerStrokeProvider([&session] { return session.AnswerStrokeOnScreen(); });
}

bool Autoplayer::TapIfReady(const char* name) {
  SceneObject* object = _session.GetEngine().FindObject(name, true);
  if (!object) return false;
  const Button* button = object->GetComponent<Button>();
  if (!button || !button->IsInteractable()) return false;
  _runner.Append(ScriptTap{name});
  return true;
}

bool Autoplayer::StageWaitsForStroke() const {
  const StageManager* flow = StageManager::Singleton.Get();
  const LineDrawer* drawer = LineDrawer::Singleton.Get();
  return flow && drawer && !flow->IsSucceeded() && drawer->Owner().ActiveInHierarchy() &&
         !_session.AnswerStrokeOnScreen().empty();
}

void Autoplayer::BeforeFrame() {
  if (!Finished() && _runner.Done()) {
    if (_waitFrames > 0) {
      --_waitFrames;
    } else {
      bool acted = false;
      for (const char* name : kTapOrder) {
        // After the last solve only what stands in the way is tapped, and Next once.
        if (TapIfReady(name)) {
          if (name == std::string_view(kAdClose)) ++_adsClosed;
          _waitFrames = kFramesAfterTap;
          acted = true;
          break;
        }
      }
      if (!acted && _solved < _levels && StageWaitsForStroke()) {
        _runner.Append(ScriptStroke{true, {}});
        _waitFrames = kFramesAfterStroke;
      }
    }
  }
  _runner.BeforeFrame();
}

void Autoplayer::AfterFrame(const Framebuffer& framebuffer) {
  _runner.AfterFrame(framebuffer);
  WatchProgress();
}

void Autoplayer::WatchProgress() {
  const double now = _session.GetEngine().Time();
  const StageManager* flow = StageManager::Singleton.Get();
  const bool succeeded = flow && flow->IsSucceeded();
  if (succeeded && !_wasSucceeded) {
    ++_solved;
    _lastProgressAt = now;
    if (_solved % kProgressEvery == 0) LogProgress();
  }
  // The last solved stage has given way to the next one (Next was tapped and paid).
  if (_solved >= _levels && _wasSucceeded && !succeeded) _lastLevelLeft = true;
  _wasSucceeded = succeeded;
  if (_lastLevelLeft && ++_settleFrames >= static_cast<std::int64_t>(kSettleSeconds * _fps)) _done = true;
  if (!_done && now - _lastProgressAt > kStuckSeconds) {
    Log::Error("autoplay: no level solved in " + std::to_string(static_cast<int>(kStuckSeconds)) +
               " s of game time; stuck at level " + std::to_string(flow ? flow->CurrentLevel() : 0));
    _stuck = true;
  }
}

void Autoplayer::LogProgress() const {
  const std::optional<long> kib = ResidentMemoryKiB();
  Log::Info("autoplay: " + std::to_string(_solved) + " levels solved, resident memory " +
            (kib ? std::to_string(*kib) + " KiB" : std::string("unknown")));
}

std::string Autoplayer::Summary(double wallSeconds) const {
  char wall[32];
  std::snprintf(wall, sizeof wall, "%.1f", wallSeconds);
  return "autoplay: " + std::to_string(_solved) + " levels solved, " + std::to_string(TotalCoin::Value()) +
         " coins, " + std::to_string(_adsClosed) + " ads seen, " + wall + " s wall time";
}

}  // namespace dm
