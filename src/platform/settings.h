// Every outside address and key of the game, read from assets/settings.json and an optional override file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dm {

enum class StorePlatform { Android, Ios };

enum class AdUnitKind { Banner, Interstitial, Rewarded };

// Parameters of the simulated local ad network.
struct AdSimulationSettings {
  double fillRate = 1.0;        // share of load requests that get an ad, 0..1
  double latencySeconds = 0.5;  // time from a load request to its answer
  double failureRate = 0.0;     // share of load requests that fail outright, 0..1
  double initSeconds = 1.0;                 // from starting the SDK to its ready event
  double displayFailureRate = 0.0;          // share of shows of a loaded ad that fail to display, 0..1
  double interstitialCloseDelaySeconds = 5.0;  // an interstitial offers its close button after this
  double rewardedSeconds = 15.0;            // how long a rewarded ad plays before it pays
};

// One of the maker's other games, promoted by the cross-promotion button and the simulated ads.
struct PromotedGame {
  std::string name;        // the displayed name
  std::string urlAndroid;  // its store page on the Android store
  std::string urlIos;      // its store page on the iOS store
  std::string clip;        // which of the game's promotional clips plays for it
};

// The game's settings. Addresses and keys have no built-in values: a missing one reads as empty text,
// so nothing outside can be reached by accident with a made-up address or key.
class Settings {
 public:
  // Settings with every value at its default (used when no file could be read).
  Settings();
  // Wraps an already merged JSON object; anything but an object is treated as empty.
  explicit Settings(nlohmann::json root);

  // Reads basePath, then merges overridePath over it key by key (nested objects merged key by key,
  // everything else replaced). A missing or malformed file is logged and skipped. Never throws.
  static Settings Load(const std::filesystem::path& basePath,
                       const std::optional<std::filesystem::path>& overridePath = std::nullopt);

  // Merges overlay into base: objects key by key, recursively; any other value replaces.
  static void MergeInto(nlohmann::json& base, const nlohmann::json& overlay);

  std::string StorePage(StorePlatform platform) const;
  std::string SupportEmail() const;
  std::string TermsOfUseUrl() const;
  std::string PrivacyPolicyUrl() const;
  std::string SocialPageUrl() const;
  // Each entry of "promoted_games": an object with "name", "android", "ios" and "clip", or (older
  // files) just the Android store page. Entries of another kind, or with no Android page, are skipped.
  std::vector<PromotedGame> PromotedGames() const;
  // The Android store pages of PromotedGames(), in order.
  std::vector<std::string> PromotedGamePages() const;
  std::string AdUnitId(StorePlatform platform, AdUnitKind kind) const;
  // The rewarded ad unit ids in order: "rewarded" holds one id or a list of them.
  std::vector<std::string> RewardedAdUnitIds(StorePlatform platform) const;
  // Empty unless the stored value is exactly 86 letters, digits and underscores.
  std::string MediationSdkKey() const;
  // Empty unless the stored value is exactly 32 capital letters and digits.
  std::string AttributionApiKey() const;
  std::string RemoteConfigUrl() const;
  AdSimulationSettings AdSimulation() const;

  // Generic typed reads by a "/"-separated path ("ad_simulation/fill_rate"). A missing value or one of
  // another type returns the default; a value of the wrong type is reported by key name only.
  std::string GetString(std::string_view path, const std::string& defaultValue = {}) const;
  double GetDouble(std::string_view path, double defaultValue) const;
  // GetDouble held to low..high; a value outside is reported with the value used instead.
  double GetDoubleInRange(std::string_view path, double defaultValue, double low, double high) const;
  bool GetBool(std::string_view path, bool defaultValue) const;
  std::vector<std::string> GetStringList(std::string_view path) const;

  const nlohmann::json& Raw() const { return _root; }

  static bool IsValidAttributionKey(std::string_view key);
  static bool IsValidMediationSdkKey(std::string_view key);

 private:
  const nlohmann::json* Find(std::string_view path) const;

  nlohmann::json _root;
};

}  // namespace dm
