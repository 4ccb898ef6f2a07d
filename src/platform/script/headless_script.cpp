// Parsing of headless scripts; every malformed line is reported with its number.
#include "platform/script/headless_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

namespace dm {
namespace {

using nlohmann::json;

// Turns JSON Lines text into time-ordered steps plus a list of error messages. Load gets the text
// from disk and passes it to Parse unless it has met an error; Parse walks the lines, has
// ReadAction build an action from each object, and sorts what was accepted. A bad line adds an
// error and is skipped, so one pass reports the bad lines together and a result can hold both
// steps and errors. Describe turns an action back into text for logs.
constexpr const char* kActionKeys[] = {"tap", "tap_text", "stroke", "tap_at", "pause", "screenshot", "dump", "quit"};

// One [x, y] pair in 0..1, or nothing with the reason in error.
std::optional<Vector2> ReadPoint(const json& p, const char* what, std::string& error) {
  // The size test has to come before p[0] and p[1]: indexing a const json array past its end is
  // undefined.
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
    error = std::string(what) + " must be [x, y] number pairs";
    return std::nullopt;
  }
  // Checked as read, before narrowing: a double beyond float's range has no float value.
  const double x = p[0].get<double>(), y = p[1].get<double>();
  // Both ends are allowed: [0, 1] passes, [0.5, 1.01] does not. Written as a negated in-range
  // test, it would refuse a NaN too.
  if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) {
    error = std::string(what) + " must lie in 0..1";
    return std::nullopt;
  }
  return Vector2{static_cast<float>(x), static_cast<float>(y)};
}

// Expects a JSON object, which Parse has checked. Each contains() guards the [] after it, since
// looking up a missing key in a const json is undefined. A tap, tap_text, pause, screenshot or
// dump whose value has the wrong type matches no branch and ends at the last error; stroke, tap_at
// and quit report their own. Keys that are not actions are ignored.
std::optional<ScriptAction> ReadAction(const json& j, std::string& error) {
  // One action per line: a second one on the same line would be silently dropped.
  const auto actions = std::count_if(std::begin(kActionKeys), std::end(kActionKeys),
                                     [&j](const char* key) { return j.contains(key); });
  if (actions > 1) {
    error = "has more than one action; write one action per line";
    return std::nullopt;
  }
  if (j.contains("tap") && j["tap"].is_string()) return ScriptTap{j["tap"].get<std::string>()};
  if (j.contains("tap_text") && j["tap_text"].is_string()) return ScriptTapText{j["tap_text"].get<std::string>()};
  if (j.contains("stroke")) {
    const json& s = j["stroke"];
    if (s.is_string() && s.get<std::string>() == "answer") return ScriptStroke{true, {}};
    // An empty list is refused, so a parsed stroke that is not the answer has at least one point;
    // ScriptRunner::QueueStroke relies on that when it takes the first and last.
    if (s.is_array() && !s.empty()) {
      ScriptStroke stroke;
      for (const json& p : s) {
        const std::optional<Vector2> point = ReadPoint(p, "stroke points", error);
        // One bad point rejects the whole stroke; ReadPoint has already set the error.
        if (!point) return std::nullopt;
        stroke.points.push_back(*point);
      }
      return stroke;
    }
    error = "stroke must be \"answer\" or a list of points";
    return std::nullopt;
  }
  if (j.contains("tap_at")) {
    const std::optional<Vector2> point = ReadPoint(j["tap_at"], "tap_at", error);
    if (!point) return std::nullopt;
    return ScriptTapAt{*point};
  }
  if (j.contains("pause") && j["pause"].is_boolean()) return ScriptPause{j["pause"].get<bool>()};
  if (j.contains("screenshot") && j["screenshot"].is_string()) return ScriptScreenshot{j["screenshot"].get<std::string>()};
  if (j.contains("dump") && j["dump"].is_string()) return ScriptDump{j["dump"].get<std::string>()};
  if (j.contains("quit")) {
    // Takes only the boolean: false, 1 and "true" are all refused.
    if (j["quit"] == true) return ScriptQuit{};
    error = "quit must be true";
    return std::nullopt;
  }
  error = "no known action (tap, tap_text, stroke, tap_at, pause, screenshot, dump, quit)";
  return std::nullopt;
}

}  // namespace

HeadlessScript HeadlessScript::Parse(const std::string& text) {
  HeadlessScript script;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so reported numbers match the lines of the file.
    ++number;
    // The \r makes an empty line of a CRLF file count as blank.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = "script line " + std::to_string(number) + ": ";
    json j;
    try {
      j = json::parse(line);
    } catch (const std::exception&) {
      script.errors.push_back(where + "not valid JSON");
      continue;
    }
    if (!j.is_object() || !j.contains("at") || !j["at"].is_number() || j["at"].get<double>() < 0) {
      script.errors.push_back(where + "needs a non-negative number \"at\"");
      continue;
    }
    // Exactly 600 is accepted, 600.5 is not.
    if (!(j["at"].get<double>() <= kLongestRunSeconds)) {
      script.errors.push_back(where + "\"at\" is beyond the longest run of " +
                              std::to_string(static_cast<int>(kLongestRunSeconds)) + " seconds");
      continue;
    }
    std::string error;
    auto action = ReadAction(j, error);
    if (!action) {
      script.errors.push_back(where + error);
      continue;
    }
    script.steps.push_back({j["at"].get<double>(), std::move(*action), number, line});
  }
  // ScriptRunner walks the steps with one index and stops at the first that is not yet due, so
  // they must be in time order. Times 5, 2, 5 become 2, 5, 5, with the two fives still in file
  // order.
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return script;
}

HeadlessScript HeadlessScript::Load(const std::string& path) {
  HeadlessScript script;
  const std::string what = "script " + path;
  // Non-blocking, so that a FIFO with no writer cannot hang the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    script.errors.push_back("cannot read " + what + ": " + std::strerror(errno));
    return script;
  }
  struct stat info {};
  std::string text;
  // Checks the open descriptor rather than the path, so the answers are about the same file that
  // is read below.
  if (::fstat(fd, &info) != 0) {
    script.errors.push_back("cannot read " + what + ": " + std::strerror(errno));
  } else if (S_ISDIR(info.st_mode)) {
    script.errors.push_back(what + " is a directory, not a script file");
  } else if (!S_ISREG(info.st_mode)) {
    script.errors.push_back(what + " is not a regular file");
  } else if (info.st_size > kMaxFileBytes) {
    script.errors.push_back(what + " is larger than 1 MiB (" + std::to_string(info.st_size) + " bytes)");
  } else {
    // Read one byte past the cap, so a file that grew since fstat is still refused.
    text.resize(static_cast<size_t>(kMaxFileBytes) + 1);
    size_t used = 0;
    while (used < text.size()) {
      const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        script.errors.push_back("cannot read " + what + ": " + std::strerror(errno));
        break;
      }
      // A read may return fewer bytes than asked for, so only 0 means end of file; the loop also
      // ends when the buffer is full.
      if (n == 0) break;
      used += static_cast<size_t>(n);
    }
    // Drops the unused zero bytes, which Parse would otherwise see as text after the last line.
    text.resize(used);
    if (used > static_cast<size_t>(kMaxFileBytes)) script.errors.push_back(what + " is larger than 1 MiB");
  }
  ::close(fd);
  if (!script.errors.empty()) return script;
  return Parse(text);
}

// std::visit needs an overload for each alternative, so a new action type does not compile until
// it is described here. Coordinates print with six decimals, as in "tap_at 0.500000,0.250000".
std::string Describe(const ScriptAction& action) {
  struct Visitor {
    std::string operator()(const ScriptTap& a) const { return "tap " + a.name; }
    std::string operator()(const ScriptTapText& a) const { return "tap_text \"" + a.text + "\""; }
    std::string operator()(const ScriptStroke& a) const {
      return a.answer ? std::string("stroke answer") : "stroke of " + std::to_string(a.points.size()) + " points";
    }
    std::string operator()(const ScriptTapAt& a) const {
      return "tap_at " + std::to_string(a.point.x) + "," + std::to_string(a.point.y);
    }
    std::string operator()(const ScriptPause& a) const { return a.paused ? "pause" : "resume"; }
    std::string operator()(const ScriptScreenshot& a) const { return "screenshot " + a.path; }
    std::string operator()(const ScriptDump& a) const { return "dump " + a.path; }
    std::string operator()(const ScriptQuit&) const { return "quit"; }
  };
  return std::visit(Visitor{}, action);
}

}  // namespace dm
