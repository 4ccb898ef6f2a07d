// One running game: engine, UI layer, renderer and scenes over a backend (window or headless).
#pragma once

#include <functional>
#include <memory>

#include "platform/backend/backend.h"
#include "platform/engine.h"
#include "platform/ui/ui_root.h"
#include "scenes/game_scene.h"

namespace dm {

class GameSession {
 public:
  // fixedFps > 0: every frame advances game time by exactly 1/fixedFps (headless).
  GameSession(Backend& backend, std::shared_ptr<const GameContent> content, float fixedFps);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  Engine& GetEngine() { return _engine; }
  EventSystem& Events() { return _ui->Events(); }
  Backend& GetBackend() { return _backend; }
  const GameContent& Content() const { return *_content; }

  // Hands the backend's events to the game (pointer, pause, resize, back); false once it asked to quit.
  bool PumpEvents();
  // Told of every application pause (true) and resume (false) the backend reports.
  void SetPauseObserver(std::function<void(bool paused)> observer) { _pauseObserver = std::move(observer); }
  void Frame(float deltaTime);
  // Whether the game draws its own cursor (the pen or the eraser) at the pointer this frame.
  static bool GameCursorShown();
  // Steps frames at the fixed rate until `seconds` of game time have passed.
  void RunFor(double seconds);

  // The current stage's answer stroke in screen pixels (lower-left origin); empty when none.
  std::vector<Vector2> AnswerStrokeOnScreen() const;

 private:
  Backend& _backend;
  std::shared_ptr<const GameContent> _content;
  float _fixedFps;
  std::function<void(bool)> _pauseObserver;
  Engine _engine;
  std::unique_ptr<UiRoot> _ui;
  std::unique_ptr<EngineSystem> _present;
  bool _quit = false;
};

}  // namespace dm
