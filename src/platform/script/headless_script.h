// Headless scripts: JSON Lines of timed actions that drive the game through its real input path.
//
//   {"at":4,"tap":"BtnNext"}            tap the centre of the first active object with that name
//   {"at":4,"tap_text":"Day 3"}         tap the first active button whose label reads that text
//   {"at":5,"stroke":"answer"}          draw the current stage's answer stroke
//   {"at":5,"stroke":[[x,y],...]}       press, drag one point per frame, release (0-1, origin top-left)
//   {"at":5,"tap_at":[x,y]}             press and release at one point in one frame (0-1, origin top-left)
//   {"at":6,"pause":true}               application pause (false: resume)
//   {"at":7,"screenshot":"file.png"}    write the frame to a PNG
//   {"at":7,"dump":"file.json"}         write the scene tree as JSON
//   {"at":8,"quit":true}                end the run
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace dm {

struct ScriptTap { std::string name; };
struct ScriptTapText { std::string text; };
struct ScriptStroke {
  bool answer = false;
  std::vector<Vector2> points;  // normalised screen coordinates, origin top-left
};
struct ScriptTapAt { Vector2 point; };  // normalised screen coordinates, origin top-left
struct ScriptPause { bool paused = true; };
struct ScriptScreenshot { std::string path; };
struct ScriptDump { std::string path; };
struct ScriptQuit {};

using ScriptAction = std::variant<ScriptTap, ScriptTapText, ScriptStroke, ScriptTapAt, ScriptPause, ScriptScreenshot,
                                  ScriptDump, ScriptQuit>;

struct ScriptStep {
  double at = 0;
  ScriptAction action;
  int line = 0;         // line number in the script file, for error messages
  std::string source;   // the line as written
};

struct HeadlessScript {
  // A run with a script lasts at most this long; an action timed later is an error.
  static constexpr double kLongestRunSeconds = 600.0;
  // Scripts are small text files; anything bigger is refused before it is read.
  static constexpr long kMaxFileBytes = 1 << 20;

  std::vector<ScriptStep> steps;  // sorted by time, stable for equal times
  std::vector<std::string> errors;

  static HeadlessScript Parse(const std::string& text);
  // Reads a regular file of at most kMaxFileBytes, never blocking on a FIFO or device.
  static HeadlessScript Load(const std::string& path);
};

// A short description of an action for log lines ("tap BtnNext").
std::string Describe(const ScriptAction& action);

}  // namespace dm
