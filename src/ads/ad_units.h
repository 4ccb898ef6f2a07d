// The ad unit ids a manager holds for one platform: one interstitial, rewarded ones by index, one banner.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dm {

class Settings;
enum class StorePlatform;

class AdUnits {
 public:
  AdUnits() = default;
  AdUnits(std::string interstitial, std::optional<std::vector<std::string>> rewards, std::string banner);

  // The ids the settings file gives for a platform.
  static AdUnits FromSettings(const Settings& settings, StorePlatform platform);

  const std::string& Interstitial() const { return _interstitial; }
  const std::vector<std::string>& Rewards() const { return _rewards; }
  const std::string& Banner() const { return _banner; }

  bool HasInterstitial() const { return !_interstitial.empty(); }
  bool HasBanner() const { return !_banner.empty(); }
  // True for 0 <= index < count with a non-empty id there; every other index gives false.
  bool HasRewared(int index) const;
  // The id at index when HasRewared(index), else no id.
  std::optional<std::string> Rewarded(int index) const;

 private:
  std::string _interstitial;
  std::vector<std::string> _rewards;
  std::string _banner;
};

}  // namespace dm
