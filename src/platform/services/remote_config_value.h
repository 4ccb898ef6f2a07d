// One remote-configuration value, readable as a number, a text or a boolean, and the in-app defaults.
#pragma once

#include <string>
#include <variant>

namespace dm {

// One value as the service holds it, readable as a number, a text or a boolean.
// Conversions between the kinds:
// - text -> number: the whole text must be a finite decimal number ("12", "-1.5", "2e3"); else 0.
// - text -> boolean: "true" or "1", ignoring case, is true; any other text is false.
// - number -> text: the shortest form that reads back as the same number ("4", "0.1", "1e+21").
// - number -> boolean: any number but 0 is true.
// - boolean -> number: 1 or 0; boolean -> text: "true" or "false".
// - no value at all: 0, empty text, false.
class ConfigValue {
 public:
  enum class Kind { None, Number, Text, Bool };
  enum class Source { Static, Default, Remote };

  ConfigValue() = default;
  static ConfigValue FromInt(long long value, Source source = Source::Remote);
  static ConfigValue FromDouble(double value, Source source = Source::Remote);
  static ConfigValue FromFloat(float value, Source source = Source::Remote);
  static ConfigValue FromText(std::string value, Source source = Source::Remote);
  static ConfigValue FromBool(bool value, Source source = Source::Remote);

  double AsDouble() const;
  std::string AsString() const;
  bool AsBool() const;

  Kind GetKind() const { return _kind; }
  Source GetSource() const { return _source; }

 private:
  Kind _kind = Kind::None;
  Source _source = Source::Static;
  double _number = 0.0;
  bool _bool = false;
  std::string _text;  // the text itself, or a number's shortest text
};

using RemoteDefault = std::variant<int, float, double, bool, std::string>;

// An in-app default as a config value of source Default.
ConfigValue ConfigValueFromDefault(const RemoteDefault& value);

}  // namespace dm
