// Guards for values that come from outside the code (the store, a payload, a file, a script, an
// option): checked where they enter, one warning saying what was wrong and what happens instead.
//
//   const int cleared = CheckedInRange(ClearedStageLevel::Value(), 0, MAX_LEVEL, 0,
//                                      "stored \"ClearedLevel\"", "playing level 1");
//   // logs: stored "ClearedLevel" -3 is outside 0..999999; playing level 1
//
// The guard only decides which value the code goes on with; it never writes the bad value back.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/log.h"

namespace dm {

// The one line of a rejected value: "<what> <problem>; <instead>".
inline void ReportRejected(std::string_view what, std::string_view problem, std::string_view instead) {
  std::string line;
  line.reserve(what.size() + problem.size() + instead.size() + 3);
  line.append(what).append(" ").append(problem).append("; ").append(instead);
  Log::Warning(line);
}

namespace checked_detail {
template <class T>
std::string Text(const T& value) {
  std::ostringstream out;
  if constexpr (sizeof(T) == 1 && std::is_integral_v<T>) {
    out << static_cast<int>(value);  // a byte reads as a number, not as a character
  } else {
    out << value;
  }
  return out.str();
}
}  // namespace checked_detail

// `value` when lo <= value <= hi; otherwise `fallback`, after one warning naming the value, the
// range and what the code does instead ("using <fallback>" unless `instead` says it in words).
// A value that compares false both ways (NaN) is out of range too.
template <class T>
T CheckedInRange(const T& value, const T& lo, const T& hi, const T& fallback, std::string_view what,
                 std::string_view instead = {}) {
  if (lo <= value && value <= hi) return value;
  using checked_detail::Text;
  const std::string problem = Text(value) + " is outside " + Text(lo) + ".." + Text(hi);
  if (instead.empty()) {
    ReportRejected(what, problem, "using " + Text(fallback));
  } else {
    ReportRejected(what, problem, instead);
  }
  return fallback;
}

// True when 0 <= index < size; otherwise false after one warning, so the caller takes its safe
// path: `if (!CheckedIndex(i, items.size(), "stage index", "showing the first stage")) i = 0;`
template <class Index>
bool CheckedIndex(Index index, std::size_t size, std::string_view what, std::string_view instead) {
  if constexpr (std::is_signed_v<Index>) {
    if (index >= 0 && static_cast<std::make_unsigned_t<Index>>(index) < size) return true;
  } else {
    if (index < size) return true;
  }
  ReportRejected(what, checked_detail::Text(index) + " is not an index of " + std::to_string(size) + " entries",
                 instead);
  return false;
}

}  // namespace dm
