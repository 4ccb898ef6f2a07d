// A built-in player for headless runs: accepts consent, draws each stage's answer stroke through
// the real event system, taps Next, closes ads and the panels a solved stage brings up, and stops
// once it has solved the levels it was asked to and the coins of the last one have landed. Every
// ten solved levels it logs "autoplay: 30 levels solved, resident memory 81234 KiB".
//
//   Autoplayer player(session, levels, fps);
//   while (!player.Finished()) { player.BeforeFrame(); session.Frame(dt); player.AfterFrame(framebuffer); }
//   Log::Info(player.Summary(wallSeconds));
#pragma once

#include <cstdint>
#include <string>

#include "platform/script/script_runner.h"

namespace dm {

class GameSession;

class Autoplayer {
 public:
  // Game time without a solved level after which the player gives up (a stage it cannot solve).
  static constexpr double kStuckSeconds = 90.0;

  Autoplayer(GameSession& session, int levels, float fps);

  void BeforeFrame();
  void AfterFrame(const Framebuffer& framebuffer);

  bool Finished() const { return _done || Failed(); }
  bool Failed() const { return _stuck || _runner.Failed(); }
  int Solved() const { return _solved; }
  int AdsClosed() const { return _adsClosed; }
  // "autoplay: 20 levels solved, 200 coins, 2 ads seen, 4.1 s wall time"
  std::string Summary(double wallSeconds) const;

 private:
  bool TapIfReady(const char* name);
  bool StageWaitsForStroke() const;
  void WatchProgress();
  void LogProgress() const;

  GameSession& _session;
  ScriptRunner _runner;
  int _levels;
  float _fps;
  int _solved = 0;
  int _adsClosed = 0;
  bool _wasSucceeded = false;
  int _waitFrames = 0;
  bool _lastLevelLeft = false;  // the flow has moved on from the last level to solve
  std::int64_t _settleFrames = 0;
  double _lastProgressAt = 0;
  bool _done = false;
  bool _stuck = false;
};

}  // namespace dm
