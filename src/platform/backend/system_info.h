// What the game may ask about the device: model, operating system, language and network state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dm {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class SystemInfo {
 public:
  // The machine's product name from the firmware tables, else "Linux PC".
  static std::string DeviceModel();
  // e.g. "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64 x86_64".
  static std::string OperatingSystem();

  // Two-letter (or three-letter) ISO 639 code in lower case, e.g. "ja" or "en": the override,
  // else the first of $LANGUAGE/$LC_ALL/$LC_MESSAGES/$LANG that names a language, else the
  // desktop's preferred locale, else "en".
  static std::string SystemLanguage();
  // From --lang; an empty code removes the override.
  static void SetLanguageOverride(const std::string& code);
  // "ja_JP.UTF-8" → "ja", "pt-BR" → "pt"; "", "C" and "POSIX" → "".
  static std::string LanguageOfLocale(std::string_view locale);

  // Reachable through the local network when an interface other than loopback is up, has an
  // address and carries a default route (the route tables are local files: no network traffic).
  // Looked up at most once a second, so a per-physics-step poll stays cheap.
  static NetworkReachability Reachability();
  // From --offline (NotReachable); nullopt removes the override.
  static void SetReachabilityOverride(std::optional<NetworkReachability> value);

  static void ResetOverrides();
};

}  // namespace dm
