// The game's ad manager over the ad-mediation network: starts it with the game's SDK key, sets the
// three formats up once it is ready, and turns its events into the base's handlers and into the
// two-value listeners other components add.
#pragma once

#include <optional>
#include <string>

#include "ads/i_ad_manager.h"

namespace dm {

class AdNetwork;

class MediationAdManager : public IAdManager<MediationAdManager> {
 public:
  // Both records start empty (no ids); the scene that places the manager fills them.
  AdUnits androidAdUnits;
  AdUnits iOSAdUnits;

  const AdUnits& AndroidAdUnits() const override { return androidAdUnits; }
  const AdUnits& IOSAdUnits() const override { return iOSAdUnits; }

  void Initialize() override;
  bool IsInterstitialReady() override;
  void _ShowInterstitial() override;
  void _InitializeInterstitialAds() override;
  void _LoadInterstitial() override;
  void AddOnInterstitialLoadedEventListener(AdEventListener listener) override;
  void AddOnInterstitialFailedEventListener(AdEventListener listener) override;
  void AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) override;
  void AddOnInterstitialDismissedEventListener(AdEventListener listener) override;

  void _InitializeRewardedAds() override;
  void _LoadRewardedAd(int index) override;
  void _LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(int index) override;
  void ShowRewardedAd(int index) override;
  void AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdFailedEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) override;
  void AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) override;

  void ShowBannerAd() override;
  void _InitializeBannerAds() override;
  void AddOnBannerAdLoadedEventListener(AdEventListener listener) override;
  // The network reports no such banner events to the game: these keep nothing and never call back.
  void AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) override;
  void AddOnBannerAdOpenedEventListener(AdEventListener listener) override;
  void AddOnBannerAdClosedEventListener(AdEventListener listener) override;

  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdEventValue& args) override;

  // The position of the first entry equal to adUnitId among the rewarded ids, if any.
  std::optional<int> RewardedIndexOf(const std::string& adUnitId) const;

 private:
  static AdNetwork& Network();
  void OnSdkInitialized();
};

}  // namespace dm
