// Writes a session's input as a headless script that replays it: a press and release in one frame
// at one place becomes a "tap_at"; any other press-drag-release a "stroke" of the positions seen, one
// per frame on replay, timed at its press; pause and resume become "pause" lines, and the end of the
// session a "quit", so the replay runs exactly as long. Lines are written as each completes, so a
// session that crashes keeps everything up to its last finished stroke.
//
//   InputRecorder recorder("session.jsonl", [&engine] { return engine.Time(); });
//   events.SetPointerObserver([&](auto phase, Vector2 p) { recorder.Pointer(phase, p, Screen::Size()); });
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui/event_system.h"

namespace dm {

class InputRecorder {
 public:
  // `now` gives the game time of the frame about to run (the time a replay acts at).
  InputRecorder(const std::string& path, std::function<double()> now);
  // Ends the recording: a stroke still held is written as released where it was, then the quit.
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool IsOpen() const { return _out.is_open() && _out.good(); }
  // A pointer event on a screen of `screen` pixels (origin lower-left).
  void Pointer(EventSystem::PointerPhase phase, Vector2 screenPoint, Vector2 screen);
  void Pause(bool paused);

 private:
  void EndStroke(double at);
  void WriteLine(const std::string& line);

  std::ofstream _out;
  std::function<double()> _now;
  bool _pressed = false;
  double _pressedAt = 0;
  std::vector<Vector2> _points;  // normalised, origin top-left
};

}  // namespace dm
