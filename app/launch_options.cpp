// Parsing and checks of launch option values.
#include "launch_options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace dm {
namespace {

// The shortest decimal text of a limit ("86400", "0.5"), never a 309-digit expansion.
std::string Shown(double value) {
  // Default stream formatting keeps six significant digits: 86400 stays 86400, but 1234567 would
  // show as 1.23457e+06.
  std::ostringstream out;
  out << value;
  return out.str();
}

// from_chars takes no leading plus, so one is dropped first; a lone "+" is kept and then fails.
// Requiring ptr == end turns down trailing text such as "12px".
bool ParseWhole(std::string_view text, long long& value) {
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// Splits at the first x, so "540x960x2" leaves "960x2" for the height and fails. The outputs are
// written only once both sides pass, so a failure leaves the caller's values as they were.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  // Wider than int, so that a huge side is compared with the limits before it is narrowed.
  long long w = 0, h = 0;
  if (!ParseWhole(std::string_view(text).substr(0, x), w) || !ParseWhole(std::string_view(text).substr(x + 1), h)) {
    return false;
  }
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::string CheckNumber(const std::string& text, double min, bool minIncluded, double max) {
  double value = 0;
  const char* begin = text.data() + (text.size() > 1 && text.front() == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(begin, end, value);
  // A number too large for a double, such as 1e999, is still well formed; it passes here to get
  // the message with the range below.
  if (text.empty() || ptr != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    return "'" + text + "' is not a number";
  }
  const std::string range = minIncluded ? "from " + Shown(min) + " to " + Shown(max)
                                        : "greater than " + Shown(min) + " and at most " + Shown(max);
  // from_chars also reads "inf" and "nan" as numbers, and isfinite stops them here.
  if (error == std::errc::result_out_of_range || !std::isfinite(value)) {
    return "'" + text + "' is not a finite number; it must be " + range;
  }
  if (value < min || (!minIncluded && value == min) || value > max) {
    if (min == 0 && !minIncluded && value <= 0) return "must be positive (at most " + Shown(max) + "), not " + text;
    return "must be " + range + ", not " + text;
  }
  return {};
}

std::string CheckWholeNumber(const std::string& text, long long min, long long max) {
  long long value = 0;
  const char* begin = text.data() + (text.size() > 1 && text.front() == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(begin, end, value);
  const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
  // Tested before the syntax check, so that twenty nines are reported as out of range and not as
  // something other than a number.
  if (error == std::errc::result_out_of_range) return "must be a whole number " + range + ", not " + text;
  if (text.empty() || ptr != end || error != std::errc()) return "'" + text + "' is not a whole number " + range;
  if (value < min || value > max) return "must be a whole number " + range + ", not " + text;
  return {};
}

std::string CheckNotEmpty(const std::string& text) { return text.empty() ? "needs a name, not an empty text" : ""; }

// A bare file name has no parent and passes, as it goes to the current directory. An empty name
// passes too, so callers can hand over an option that was not given.
std::string CheckOutputFolder(const std::string& file) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (folder.empty()) return {};
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return {};
  return "the folder " + folder.string() + " does not exist";
}

}  // namespace dm
