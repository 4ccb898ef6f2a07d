// The feedback e-mail a low rating leads to: a mailto link with the game's name as the subject and
// the player's device facts in the body.
#pragma once

#include <string>

namespace dm {

struct DeviceFacts {
  std::string model;
  std::string operatingSystem;
  std::string language;  // as the language enumeration spells it, e.g. "English"

  // This machine's facts.
  static DeviceFacts OfThisDevice();
};

class FeedbackMail {
 public:
  FeedbackMail() = delete;

  static constexpr const char* SUBJECT = "Doodlemere";
  // The version line's fixed text.
  static constexpr const char* VERSION = "0.3.4";
  static constexpr const char* NL = "\n";

  // Two blank lines for the player's words, a rule of 29 dashes, then the device facts.
  static std::string Body(const DeviceFacts& facts);
  // "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body.
  static std::string Url(const std::string& address, const DeviceFacts& facts);
};

}  // namespace dm
