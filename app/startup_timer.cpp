/*
 * Measures the time from static initialisation to the first finished frame of the game scene and
 * logs it once, in milliseconds.
 */
#include "startup_timer.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "scenes/game_scene.h"

namespace dm {
namespace {

// Set while the executable's statics are initialised, before main() runs.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

}  // namespace

std::chrono::steady_clock::time_point StartupTimer::ProcessStart() { return kProcessStart; }

void StartupTimer::AfterFrame(const Engine& engine) {
  // Frames of other scenes are passed over without using up the single report; _reported silences
  // later game frames.
  if (_reported || engine.ActiveSceneName() != kGameSceneName) return;
  _reported = true;
  const auto elapsed = std::chrono::steady_clock::now() - kProcessStart;
  Log::Info("GameScene: first frame rendered after " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + " ms");
}

}  // namespace dm
