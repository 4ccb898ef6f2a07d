#include "platform/script/input_recorder.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace dm {
namespace {

// Script times have millisecond precision; a replay runs an action on the first frame at or after it.
double ScriptTime(double at) { return std::max(0.0, static_cast<double>(static_cast<long long>(at * 1000.0)) / 1000.0); }

// A screen point as the script's normalised coordinates (0-1, origin top-left), rounded to 1/10000.
nlohmann::json Normalised(Vector2 point) {
  const auto round4 = [](float v) { return static_cast<double>(static_cast<long long>(v * 10000.0f + 0.5f)) / 10000.0; };
  return nlohmann::json::array({round4(point.x), round4(point.y)});
}

}  // namespace

InputRecorder::InputRecorder(const std::string& path, std::function<double()> now)
    : _out(path, std::ios::trunc), _now(std::move(now)) {}

InputRecorder::~InputRecorder() {
  const double at = _now();
  EndStroke(at);
  WriteLine(nlohmann::json{{"at", ScriptTime(at)}, {"quit", true}}.dump());
}

void InputRecorder::Pointer(EventSystem::PointerPhase phase, Vector2 screenPoint, Vector2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return;
  const double at = _now();
  const Vector2 normalised{std::clamp(screenPoint.x / screen.x, 0.0f, 1.0f),
                           std::clamp(1.0f - screenPoint.y / screen.y, 0.0f, 1.0f)};
  switch (phase) {
    case EventSystem::PointerPhase::Down:
      if (_pressed) EndStroke(at);
      _pressed = true;
      _pressedAt = at;
      _points = {normalised};
      break;
    case EventSystem::PointerPhase::Move:
      if (_pressed) _points.push_back(normalised);
      break;
    case EventSystem::PointerPhase::Up:
      if (!_pressed) return;
      // A click is a press and a release at one place: one point.
      if (_points.empty() || _points.back().x != normalised.x || _points.back().y != normalised.y) {
        _points.push_back(normalised);
      }
      EndStroke(at);
      break;
  }
}

void InputRecorder::Pause(bool paused) {
  WriteLine(nlohmann::json{{"at", ScriptTime(_now())}, {"pause", paused}}.dump());
}

void InputRecorder::EndStroke(double at) {
  if (!_pressed) return;
  _pressed = false;
  if (_points.size() == 1 && at == _pressedAt) {
    // Pressed and released in one frame without moving: a tap.
    WriteLine(nlohmann::json{{"at", ScriptTime(_pressedAt)}, {"tap_at", Normalised(_points.front())}}.dump());
    _points.clear();
    return;
  }
  nlohmann::json points = nlohmann::json::array();
  for (const Vector2& p : _points) points.push_back(Normalised(p));
  _points.clear();
  WriteLine(nlohmann::json{{"at", ScriptTime(_pressedAt)}, {"stroke", points}}.dump());
}

void InputRecorder::WriteLine(const std::string& line) {
  if (!_out.is_open()) return;
  _out << line << '\n';
  _out.flush();
}

}  // namespace dm
