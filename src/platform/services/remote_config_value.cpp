// Construction of config values and their conversions between number, text and boolean.
#include "platform/services/remote_config_value.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace dm {
namespace {

// Builds config values from numbers, text and booleans and reads them back as another type. The
// factories fill in the text form at once, so AsString just returns it; numbers and booleans also
// store a numeric form, while text is parsed on each AsDouble or AsBool call. Conversions report
// no errors: text that is not a finite number reads as 0.0. ConfigValueFromDefault picks the
// factory by the type a default holds and marks the result with the Default source.
template <typename Number>
std::string ShortestText(Number value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// The text keeps all digits while the number is rounded to a double beyond 2^53: 9007199254740993
// keeps that text, but AsDouble gives 9007199254740992.
ConfigValue ConfigValue::FromInt(long long value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = static_cast<double>(value);
  v._text = std::to_string(value);
  return v;
}

ConfigValue ConfigValue::FromDouble(double value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = value;
  // The shortest digits that read back as the same double: 0.5 gives "0.5" and 3.0 gives "3".
  v._text = ShortestText(value);
  return v;
}

ConfigValue ConfigValue::FromFloat(float value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = static_cast<double>(value);
  v._text = ShortestText(value);  // "0.1", not the double expansion of the float
  return v;
}

ConfigValue ConfigValue::FromText(std::string value, Source source) {
  ConfigValue v;
  v._kind = Kind::Text;
  v._source = source;
  v._text = std::move(value);
  return v;
}

ConfigValue ConfigValue::FromBool(bool value, Source source) {
  ConfigValue v;
  v._kind = Kind::Bool;
  v._source = source;
  v._bool = value;
  v._number = value ? 1.0 : 0.0;
  v._text = value ? "true" : "false";
  return v;
}

double ConfigValue::AsDouble() const {
  switch (_kind) {
    case Kind::None: return 0.0;
    case Kind::Number:
    case Kind::Bool: return _number;
    case Kind::Text: {
      double parsed = 0.0;
      const char* begin = _text.data();
      const char* end = begin + _text.size();
      // Takes no leading space or plus sign and ignores the locale. The whole text has to be used
      // up: "1.5" gives 1.5, "1.5x" gives 0.0, and "inf" parses but is turned down as not finite.
      auto [ptr, ec] = std::from_chars(begin, end, parsed, std::chars_format::general);
      if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return 0.0;
      return parsed;
    }
  }
  return 0.0;
}

std::string ConfigValue::AsString() const { return _text; }

bool ConfigValue::AsBool() const {
  switch (_kind) {
    case Kind::None: return false;
    case Kind::Bool: return _bool;
    case Kind::Number: return _number != 0.0;
    case Kind::Text: {
      // Only these two words count, in any case of letters: "TRUE" is true, while "yes" and "2"
      // are false, although the number 2 reads as true.
      const std::string lower = Lower(_text);
      return lower == "true" || lower == "1";
    }
  }
  return false;
}

ConfigValue ConfigValueFromDefault(const RemoteDefault& value) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        constexpr auto kDefault = ConfigValue::Source::Default;
        // Types are compared exactly, so a bool cannot slip into the int branch. Whatever is left
        // over must convert to std::string.
        if constexpr (std::is_same_v<T, int>) {
          return ConfigValue::FromInt(v, kDefault);
        } else if constexpr (std::is_same_v<T, float>) {
          return ConfigValue::FromFloat(v, kDefault);
        } else if constexpr (std::is_same_v<T, double>) {
          return ConfigValue::FromDouble(v, kDefault);
        } else if constexpr (std::is_same_v<T, bool>) {
          return ConfigValue::FromBool(v, kDefault);
        } else {
          return ConfigValue::FromText(v, kDefault);
        }
      },
      value);
}

}  // namespace dm
