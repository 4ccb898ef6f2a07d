// Script actions as real pointer input, screenshots and scene dumps.
#include "platform/script/script_runner.h"

#include <filesystem>
#include <fstream>

#include "platform/log.h"
#include "platform/render/framebuffer.h"
#include "platform/script/scene_dump.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"

namespace dm {

// Feeds a script to the engine frame by frame. BeforeFrame runs the steps that are due; Run acts
// at once for pause and quit, and otherwise queues pointer operations or files to write. EndFrame
// marks divide the pointer queue into frames, and each BeforeFrame sends one frame's share.
// AfterFrame writes the queued files from the finished frame, so the two calls must enclose each
// engine step. A failure or a quit stops further steps.
ScriptRunner::ScriptRunner(Engine& engine, EventSystem& events, HeadlessScript script, float fps)
    : _engine(engine), _events(events), _script(std::move(script)), _fps(fps) {}

void ScriptRunner::BeforeFrame() {
  if (_failed || _quit) return;
  // The frame about to run has this game time (headless time is frame-exact).
  const double frameTime = static_cast<double>(_engine.FrameCount()) / _fps;
  // The small margin absorbs rounding, so at 30 fps a step at 0.1 runs before frame 3. Testing the
  // flags here keeps steps due in the same frame from running after a failure or quit.
  while (_next < _script.steps.size() && _script.steps[_next].at <= frameTime + 1e-9 && !_failed && !_quit) {
    // _next must advance only after Run, which stores it as the step index of a screenshot or
    // dump.
    Run(_script.steps[_next]);
    ++_next;
  }
  SendPointerOpsForThisFrame();
}

void ScriptRunner::Append(ScriptAction action) {
  ScriptStep step;
  step.at = static_cast<double>(_engine.FrameCount()) / _fps;
  step.action = std::move(action);
  _script.steps.push_back(std::move(step));
  // Starts the settling count again, or the run could finish before the new action has taken
  // effect.
  _framesSinceDone = 0;
}

void ScriptRunner::AfterFrame(const Framebuffer& framebuffer) {
  for (const PendingOutput& shot : _screenshots) {
    if (framebuffer.SavePng(shot.path)) {
      Log::Info("screenshot written: " + shot.path);
    } else {
      FailOutput(shot, "screenshot");
    }
  }
  _screenshots.clear();
  for (const PendingOutput& dump : _dumps) {
    std::ofstream out(dump.path);
    if (out << DumpSceneTree(_engine).dump(2) << '\n') {
      Log::Info("scene dump written: " + dump.path);
    } else {
      FailOutput(dump, "scene dump");
    }
  }
  _dumps.clear();
  // A last tap sent in frame 10 counts frames 10 to 14, after which Finished() is true.
  if (Done()) ++_framesSinceDone;
}

void ScriptRunner::FailOutput(const PendingOutput& output, const std::string& what) {
  const std::filesystem::path folder = std::filesystem::path(output.path).parent_path();
  std::error_code error;
  // A bare file name has no parent folder to check. The error_code overload reports trouble
  // without throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    Fail(_script.steps[output.step], "cannot write " + what + " " + output.path + ": the folder " + folder.string() +
                                         " does not exist");
  } else {
    Fail(_script.steps[output.step], "cannot write " + what + " " + output.path);
  }
}

void ScriptRunner::Run(const ScriptStep& step) {
  Log::Info("script: " + Describe(step.action));
  struct Visitor {
    ScriptRunner& self;
    const ScriptStep& step;
    void operator()(const ScriptTap& a) const {
      if (!self.Tap(a)) self.Fail(step, "no active object named " + a.name + " can be tapped");
    }
    void operator()(const ScriptTapText& a) const {
      if (!self.TapText(a)) self.Fail(step, "no active, interactable button reads \"" + a.text + "\"");
    }
    void operator()(const ScriptStroke& a) const {
      if (!self.Stroke(a)) self.Fail(step, "there is no answer stroke for the current stage");
    }
    void operator()(const ScriptTapAt& a) const { self.TapAt(a.point); }
    void operator()(const ScriptPause& a) const { self._engine.SendApplicationPause(a.paused); }
    void operator()(const ScriptScreenshot& a) const { self._screenshots.push_back({a.path, self._next}); }
    void operator()(const ScriptDump& a) const { self._dumps.push_back({a.path, self._next}); }
    void operator()(const ScriptQuit&) const { self._quit = true; }
  };
  std::visit(Visitor{*this, step}, step.action);
}

void ScriptRunner::Fail(const ScriptStep& step, const std::string& why) {
  Log::Error("script line " + std::to_string(step.line) + " (" + Describe(step.action) + ") failed: " + why);
  _failed = true;
}

bool ScriptRunner::Tap(const ScriptTap& tap) {
  SceneObject* object = _engine.FindObject(tap.name, true);
  if (!object) {
    // This second lookup only explains the failure in the log; the tap fails either way.
    if (_engine.FindObject(tap.name, false)) Log::Error("object " + tap.name + " exists but is not active");
    return false;
  }
  if (auto* button = object->GetComponent<Button>(); button && !button->Interactable()) {
    Log::Error("button " + tap.name + " is not interactable");
    return false;
  }
  return TapObject(*object, tap.name);
}

// The label must match exactly. A matching button that is not interactable is passed over and the
// search goes on.
bool ScriptRunner::TapText(const ScriptTapText& tap) {
  for (Button* button : _engine.FindAllActive<Button>()) {
    for (Text* label : button->Owner().GetComponentsInChildren<Text>()) {
      if (label->GetText() == tap.text && button->Interactable()) return TapObject(button->Owner(), tap.text);
    }
  }
  return false;
}

// True means the tap is queued, not that it hit the object.
bool ScriptRunner::TapObject(SceneObject& object, const std::string& what) {
  auto rect = ScreenRectOf(object);
  if (!rect) {
    Log::Error(what + " is not on a canvas");
    return false;
  }
  const Vector2 centre = rect->CenterLowerLeftOrigin(static_cast<float>(Screen::Height()));
  _pointer.push_back({PointerOp::Down, centre});
  _pointer.push_back({PointerOp::Up, centre});
  _pointer.push_back({PointerOp::EndFrame, {}});
  return true;
}

bool ScriptRunner::Stroke(const ScriptStroke& stroke) {
  std::vector<Vector2> points;
  if (stroke.answer) {
    if (_answer) points = _answer();
    if (points.empty()) return false;
  } else {
    const Vector2 size = Screen::Size();
    // Script points have y downwards, pointer events upwards: on a 1000 by 800 screen [0.25, 0.25]
    // becomes (250, 600).
    for (const Vector2& p : stroke.points) points.push_back({p.x * size.x, (1.0f - p.y) * size.y});
  }
  QueueStroke(points);
  return true;
}

void ScriptRunner::TapAt(Vector2 normalised) {
  const Vector2 size = Screen::Size();
  const Vector2 point{normalised.x * size.x, (1.0f - normalised.y) * size.y};
  _pointer.push_back({PointerOp::Down, point});
  _pointer.push_back({PointerOp::Up, point});
  _pointer.push_back({PointerOp::EndFrame, {}});
}

// Needs at least one point. Three points take four frames: press, move, move, release; a single
// point takes two.
void ScriptRunner::QueueStroke(const std::vector<Vector2>& screenPoints) {
  _pointer.push_back({PointerOp::Down, screenPoints.front()});
  _pointer.push_back({PointerOp::EndFrame, {}});
  for (size_t i = 1; i < screenPoints.size(); ++i) {
    _pointer.push_back({PointerOp::Move, screenPoints[i]});
    _pointer.push_back({PointerOp::EndFrame, {}});
  }
  _pointer.push_back({PointerOp::Up, screenPoints.back()});
  _pointer.push_back({PointerOp::EndFrame, {}});
}

// Sends operations up to the next EndFrame and keeps the rest. Two taps due in the same frame
// therefore go out in successive frames.
void ScriptRunner::SendPointerOpsForThisFrame() {
  while (!_pointer.empty()) {
    const PendingPointer next = _pointer.front();
    _pointer.pop_front();
    switch (next.op) {
      case PointerOp::Down: _events.InjectPointerDown(next.point); break;
      case PointerOp::Move: _events.InjectPointerMove(next.point); break;
      case PointerOp::Up: _events.InjectPointerUp(next.point); break;
      case PointerOp::EndFrame: return;
    }
  }
}

}  // namespace dm
