// Carries out a headless script through the real event system, frame by frame.
//
//   ScriptRunner runner(engine, events, script, fps);
//   while (!runner.Finished()) { runner.BeforeFrame(); engine.Step(dt); runner.AfterFrame(framebuffer); }
//
// An action runs before the first frame whose game time reaches its `at`. A tap presses and
// releases at the centre of its target in one frame; a stroke presses at its first point, moves one
// point per frame and releases one frame after the last. An action that cannot be carried out (no
// such object, not active, not interactable, no answer stroke, a screenshot or dump that cannot be
// written) logs an error naming the action and ends the run with exit status 3. After the last
// action the run goes on for kSettleFrames frames, so that what it set off has happened: a stroke
// is judged the frame after its release, and a tap's handlers may finish a frame later.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/script/headless_script.h"

namespace dm {

class EventSystem;
class Framebuffer;

class ScriptRunner {
 public:
  static constexpr int kActionFailedExitCode = 3;
  static constexpr int kSettleFrames = 5;

  // Screen points (pixels, origin lower-left) of the current stage's answer stroke; empty when none.
  using AnswerStrokeProvider = std::function<std::vector<Vector2>()>;

  ScriptRunner(Engine& engine, EventSystem& events, HeadlessScript script, float fps);

  void SetAnswerStrokeProvider(AnswerStrokeProvider provider) { _answer = std::move(provider); }

  // Adds an action that runs before the next frame, for a player that decides as the game goes
  // (autoplay). The runner's own script must hold no step timed later than now.
  void Append(ScriptAction action);

  void BeforeFrame();
  void AfterFrame(const Framebuffer& framebuffer);

  bool Failed() const { return _failed; }
  bool QuitRequested() const { return _quit; }
  int ExitCode() const { return _failed ? kActionFailedExitCode : 0; }
  // Every action carried out and no pointer movement left to send.
  bool Done() const { return _next >= _script.steps.size() && _pointer.empty(); }
  // The run may end: an action failed, the script quit, or every action is done and settled.
  bool Finished() const { return _failed || _quit || (Done() && _framesSinceDone >= kSettleFrames); }

 private:
  enum class PointerOp { Down, Move, Up, EndFrame };
  struct PendingPointer {
    PointerOp op;
    Vector2 point;
  };
  // A file to write after the frame, and the script step that asked for it.
  struct PendingOutput {
    std::string path;
    size_t step;
  };

  void Run(const ScriptStep& step);
  bool Tap(const ScriptTap& tap);
  bool TapText(const ScriptTapText& tap);
  bool Stroke(const ScriptStroke& stroke);
  bool TapObject(SceneObject& object, const std::string& what);
  void TapAt(Vector2 normalised);
  void QueueStroke(const std::vector<Vector2>& screenPoints);
  void SendPointerOpsForThisFrame();
  void Fail(const ScriptStep& step, const std::string& why);
  void FailOutput(const PendingOutput& output, const std::string& what);

  Engine& _engine;
  EventSystem& _events;
  HeadlessScript _script;
  float _fps;
  size_t _next = 0;
  std::deque<PendingPointer> _pointer;
  std::vector<PendingOutput> _screenshots;
  std::vector<PendingOutput> _dumps;
  int _framesSinceDone = 0;
  AnswerStrokeProvider _answer;
  bool _failed = false;
  bool _quit = false;
};

}  // namespace dm
