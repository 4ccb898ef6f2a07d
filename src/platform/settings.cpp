// Loading, merging and typed reading of the game's settings.
#include "platform/settings.h"

#include <algorithm>

#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/safe_file.h"

namespace dm {
namespace {

// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// Reads one settings file as a JSON object. Errors name the file and the problem, never its contents.
std::optional<nlohmann::json> ReadObjectFile(const std::filesystem::path& path) {
  // The player may point --settings at a link, but never at a FIFO or device that would block.
  FileProblem problem;
  // The size cap keeps a file far larger than a settings file from being read whole. The text
  // means something only when no problem was set, so that is checked before parsing.
  const std::string text = ReadRegularFileBounded(path, kMaxSettingsBytes, LinkPolicy::Follow, problem);
  if (problem) {
    Log::Error("settings: cannot open " + path.string() + ": " + problem.reason + "; using defaults for its values");
    return std::nullopt;
  }
  JsonInput parsed = ParseJsonInput(text);
  // This case must come before the general error check below, which would also catch it and call
  // the file invalid JSON.
  if (parsed.error == JsonInputError::TooDeep) {
    Log::Error("settings: " + path.string() + " nests deeper than " + std::to_string(kMaxJsonInputDepth) +
               " levels; using defaults for its values");
    return std::nullopt;
  }
  if (parsed.error != JsonInputError::None) {
    Log::Error("settings: " + path.string() + " is not valid JSON; using defaults for its values");
    return std::nullopt;
  }
  // A bare number or a list is valid JSON too, but merging and path lookup need named keys at the
  // top, so such a file counts as unusable.
  if (!parsed.value.is_object()) {
    Log::Error("settings: " + path.string() + " does not hold a JSON object; using defaults for its values");
    return std::nullopt;
  }
  // These keys cost only their own values: each gets a warning and the rest of the file is still
  // used.
  for (const std::string& key : parsed.outOfRangeKeys) {
    Log::Warning("settings: '" + key + "' in " + path.string() +
                 " holds a number out of range; that number reads as missing");
  }
  // A member of a local variable is not moved implicitly on return, so without std::move the whole
  // tree would be copied.
  return std::move(parsed.value);
}

// The result is a key name inside the settings file, so changing it would orphan existing entries.
// Every platform other than Android reads the "ios" entries.
std::string_view PlatformKey(StorePlatform platform) {
  return platform == StorePlatform::Android ? "android" : "ios";
}

std::string_view AdUnitKey(AdUnitKind kind) {
  switch (kind) {
    case AdUnitKind::Banner: return "banner";
    case AdUnitKind::Interstitial: return "interstitial";
    case AdUnitKind::Rewarded: return "rewarded";
  }
  // Reached only by a value outside the listed kinds; it keeps the function from ending without a
  // result.
  return "banner";
}

// A number for a log line: whole numbers without a fraction.
std::string NumberText(double value) {
  // 3600.0 equals its whole-number cast and prints as "3600"; 0.25 becomes 0 in the cast, differs,
  // and goes on to the decimal form.
  if (value == static_cast<double>(static_cast<long long>(value))) return std::to_string(static_cast<long long>(value));
  // std::to_string writes six decimals, so 0.25 arrives as "0.250000" and loses its trailing zeros
  // to become "0.25".
  std::string text = std::to_string(value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text;
}

// Builds the slash-separated paths that Find walks: "ad_units" and "ios" give "ad_units/ios".
std::string Join(std::string_view a, std::string_view b) {
  std::string path(a);
  path += '/';
  path += b;
  return path;
}

}  // namespace

Settings::Settings() : _root(nlohmann::json::object()) {}

Settings::Settings(nlohmann::json root) : _root(std::move(root)) {
  // Any other kind of root is replaced by an empty object, so every lookup simply misses and the
  // getters return their defaults.
  if (!_root.is_object()) _root = nlohmann::json::object();
}

// Neither file is required: one that cannot be used is logged by ReadObjectFile and adds nothing.
// The override goes on top of the base, so its values win, and with an unusable base it stands
// alone.
Settings Settings::Load(const std::filesystem::path& basePath,
                        const std::optional<std::filesystem::path>& overridePath) {
  nlohmann::json root = nlohmann::json::object();
  if (auto base = ReadObjectFile(basePath)) root = std::move(*base);
  if (overridePath) {
    if (auto overlay = ReadObjectFile(*overridePath)) {
      MergeInto(root, *overlay);
      Log::Info("settings: applied overrides from " + overridePath->string());
    }
  }
  return Settings(std::move(root));
}

// Merges key by key, so an override file needs to hold only what differs. Base {"a":{"x":1,"y":2}}
// with overlay {"a":{"y":3}} gives {"a":{"x":1,"y":3}}. Lists are not combined: the overlay's list
// replaces the base's. A null in the overlay does not remove a key; it is stored, and the typed
// getters then warn and use their defaults.
void Settings::MergeInto(nlohmann::json& base, const nlohmann::json& overlay) {
  if (!base.is_object() || !overlay.is_object()) {
    base = overlay;
    return;
  }
  for (auto it = overlay.begin(); it != overlay.end(); ++it) {
    auto existing = base.find(it.key());
    // Only two objects are merged deeper. If either side is something else, the overlay's value
    // replaces the old one whole, or is added when the key is new.
    if (existing != base.end() && existing->is_object() && it->is_object()) {
      MergeInto(*existing, *it);
    } else {
      base[it.key()] = *it;
    }
  }
}

// Descends one object per path segment: "ad_units/ios/banner" takes three lookups. Returns null as
// soon as a segment is missing. The result points into _root, so it must not outlive this object.
// A key that itself contains a slash cannot be reached.
const nlohmann::json* Settings::Find(std::string_view path) const {
  const nlohmann::json* node = &_root;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    // The last segment has no slash after it; a length of npos then takes the rest of the path.
    const std::string key(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    // A path that runs through a text, number or list counts as missing, so the getters return the
    // default without a warning.
    if (!node->is_object()) return nullptr;
    auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return node;
}

// A missing value is normal and gives the default silently; a value of the wrong type is a mistake
// in the file and is also logged. The other typed getters follow the same rule.
std::string Settings::GetString(std::string_view path, const std::string& defaultValue) const {
  const nlohmann::json* value = Find(path);
  if (!value) return defaultValue;
  if (!value->is_string()) {
    Log::Warning("settings: '" + std::string(path) + "' is not a text; using its default");
    return defaultValue;
  }
  return value->get<std::string>();
}

double Settings::GetDouble(std::string_view path, double defaultValue) const {
  const nlohmann::json* value = Find(path);
  if (!value) return defaultValue;
  // Whole numbers pass as well, so 5 reads as 5.0, but a number in quotes does not.
  if (!value->is_number()) {
    Log::Warning("settings: '" + std::string(path) + "' is not a number; using its default");
    return defaultValue;
  }
  return value->get<double>();
}

bool Settings::GetBool(std::string_view path, bool defaultValue) const {
  const nlohmann::json* value = Find(path);
  if (!value) return defaultValue;
  // Strict: 0, 1 and "true" in quotes are refused rather than converted.
  if (!value->is_boolean()) {
    Log::Warning("settings: '" + std::string(path) + "' is not a boolean; using its default");
    return defaultValue;
  }
  return value->get<bool>();
}

std::vector<std::string> Settings::GetStringList(std::string_view path) const {
  std::vector<std::string> result;
  const nlohmann::json* value = Find(path);
  if (!value) return result;
  if (!value->is_array()) {
    Log::Warning("settings: '" + std::string(path) + "' is not a list; using an empty list");
    return result;
  }
  for (const auto& item : *value) {
    // One bad entry costs only itself; the others keep their order.
    if (item.is_string()) {
      result.push_back(item.get<std::string>());
    } else {
      Log::Warning("settings: an entry of '" + std::string(path) + "' is not a text; skipped");
    }
  }
  return result;
}

std::string Settings::StorePage(StorePlatform platform) const {
  return GetString(Join("store_pages", PlatformKey(platform)));
}

std::string Settings::SupportEmail() const { return GetString("support_email"); }
std::string Settings::TermsOfUseUrl() const { return GetString("terms_of_use_url"); }
std::string Settings::PrivacyPolicyUrl() const { return GetString("privacy_policy_url"); }
std::string Settings::SocialPageUrl() const { return GetString("social_page_url"); }
std::vector<PromotedGame> Settings::PromotedGames() const {
  std::vector<PromotedGame> games;
  const nlohmann::json* list = Find("promoted_games");
  if (!list) return games;
  if (!list->is_array()) {
    Log::Warning("settings: 'promoted_games' is not a list; using an empty list");
    return games;
  }
  // A field that is missing or not a text reads as empty without a warning; only the Android page
  // is required, and that is checked below.
  const auto text = [](const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  for (const auto& entry : *list) {
    PromotedGame game;
    // An entry may be just a text, taken as the Android page, or an object with named fields. Any
    // other kind leaves the game empty and is dropped by the check that follows.
    if (entry.is_string()) {
      game.urlAndroid = entry.get<std::string>();
    } else if (entry.is_object()) {
      game = {text(entry, "name"), text(entry, "android"), text(entry, "ios"), text(entry, "clip")};
    }
    // This also drops an object that has only an iOS page.
    if (game.urlAndroid.empty()) {
      Log::Warning("settings: an entry of 'promoted_games' has no Android store page; skipped");
      continue;
    }
    games.push_back(std::move(game));
  }
  return games;
}

std::vector<std::string> Settings::PromotedGamePages() const {
  std::vector<std::string> pages;
  // The returned list is a temporary that lives until the loop ends, so its texts can be moved out
  // instead of copied.
  for (PromotedGame& game : PromotedGames()) pages.push_back(std::move(game.urlAndroid));
  return pages;
}

std::string Settings::AdUnitId(StorePlatform platform, AdUnitKind kind) const {
  return GetString(Join(Join("ad_units", PlatformKey(platform)), AdUnitKey(kind)));
}

std::string Settings::MediationSdkKey() const {
  std::string key = GetString("mediation_sdk_key");
  if (key.empty()) return key;
  // The message states the expected form but not the value, which keeps the key out of the log. A
  // malformed key is then treated like an absent one.
  if (!IsValidMediationSdkKey(key)) {
    Log::Error("settings: 'mediation_sdk_key' must be 86 letters, digits and underscores; the ad network has no key");
    return {};
  }
  return key;
}

std::string Settings::AttributionApiKey() const {
  std::string key = GetString("attribution_api_key");
  if (key.empty()) return key;
  if (!IsValidAttributionKey(key)) {
    Log::Error("settings: 'attribution_api_key' must be 32 capital letters and digits; attribution has no key");
    return {};
  }
  return key;
}

std::string Settings::RemoteConfigUrl() const { return GetString("remote_config_url"); }

std::vector<std::string> Settings::RewardedAdUnitIds(StorePlatform platform) const {
  const std::string path = Join(Join("ad_units", PlatformKey(platform)), AdUnitKey(AdUnitKind::Rewarded));
  const nlohmann::json* value = Find(path);
  // A single id may be written as a plain text and becomes a list of one. Anything else goes to
  // GetStringList, which handles a missing value and warns about a wrong type.
  if (value && value->is_string()) return {value->get<std::string>()};
  return GetStringList(path);
}

double Settings::GetDoubleInRange(std::string_view path, double defaultValue, double low, double high) const {
  const double value = GetDouble(path, defaultValue);
  const double held = std::clamp(value, low, high);
  if (held != value) {
    Log::Warning("settings: '" + std::string(path) + "' lies outside " + NumberText(low) + ".." + NumberText(high) +
                 "; using " + NumberText(held));
  }
  return held;
}

AdSimulationSettings Settings::AdSimulation() const {
  // Times are bounded by an hour so that they stay meaningful as float seconds of game time.
  constexpr double kMaxSeconds = 3600.0;
  // An untouched instance supplies the defaults, so they are not repeated here and cannot drift
  // from the struct's own.
  const AdSimulationSettings d;
  AdSimulationSettings r;
  r.fillRate = GetDoubleInRange("ad_simulation/fill_rate", d.fillRate, 0, 1);
  r.latencySeconds = GetDoubleInRange("ad_simulation/latency_seconds", d.latencySeconds, 0, kMaxSeconds);
  r.failureRate = GetDoubleInRange("ad_simulation/failure_rate", d.failureRate, 0, 1);
  r.initSeconds = GetDoubleInRange("ad_simulation/init_seconds", d.initSeconds, 0, kMaxSeconds);
  r.displayFailureRate = GetDoubleInRange("ad_simulation/display_failure_rate", d.displayFailureRate, 0, 1);
  r.interstitialCloseDelaySeconds = GetDoubleInRange("ad_simulation/interstitial_close_delay_seconds",
                                                     d.interstitialCloseDelaySeconds, 0, kMaxSeconds);
  r.rewardedSeconds = GetDoubleInRange("ad_simulation/rewarded_seconds", d.rewardedSeconds, 0, kMaxSeconds);
  return r;
}

bool Settings::IsValidAttributionKey(std::string_view key) {
  if (key.size() != 32) return false;
  // The ranges are spelled out because std::isalnum would also accept small letters and depends on
  // the locale.
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool Settings::IsValidMediationSdkKey(std::string_view key) {
  if (key.size() != 86) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace dm
