// Queries over a platform's ad unit ids.
#include "ads/ad_units.h"

#include "platform/settings.h"

namespace dm {

// Keeps ids as plain strings in which empty means no such ad. An absent rewarded list becomes an
// empty one, and blank rewarded ids keep their place because callers address them by index.
AdUnits::AdUnits(std::string interstitial, std::optional<std::vector<std::string>> rewards, std::string banner)
    : _interstitial(std::move(interstitial)), _rewards(rewards ? std::move(*rewards) : std::vector<std::string>{}),
      _banner(std::move(banner)) {}

AdUnits AdUnits::FromSettings(const Settings& settings, StorePlatform platform) {
  return AdUnits(settings.AdUnitId(platform, AdUnitKind::Interstitial), settings.RewardedAdUnitIds(platform),
                 settings.AdUnitId(platform, AdUnitKind::Banner));
}

bool AdUnits::HasRewared(int index) const {
  // With ids "a" and "", index 0 passes, 1 fails as blank, and -1 and 2 stop here, before the cast
  // below.
  if (index < 0 || index >= static_cast<int>(_rewards.size())) return false;
  return !_rewards[static_cast<std::size_t>(index)].empty();
}

std::optional<std::string> AdUnits::Rewarded(int index) const {
  if (!HasRewared(index)) return std::nullopt;
  return _rewards[static_cast<std::size_t>(index)];
}

}  // namespace dm
