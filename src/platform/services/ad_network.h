// The client of an ad-mediation network, shaped like a real mediation SDK: the game sets a key and
// starts it, loads and shows ads by ad unit id, and hears back through multicast events.
//
// The contract every implementation keeps:
//  - initialisation and loads are asynchronous: they answer later through an event, never inside the call;
//  - every event is raised on the main thread, between the game's own callbacks;
//  - a load ends with exactly one loaded or load-failed event (no fill is a load failure);
//  - a show ends with a hidden event (the player closed the ad) or a display-failed event;
//  - handlers are only ever added; nothing removes one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/callback_list.h"
#include "platform/render/geometry.h"

namespace dm {

// Error codes of load and display failures (negative: the client's own; positive: the network's).
namespace AdErrorCode {
inline constexpr int kNoFill = 204;             // the network had no ad for the request
inline constexpr int kNetworkError = -1000;     // the request did not reach the network
inline constexpr int kNotInitialized = -5;      // the SDK was not initialised yet
inline constexpr int kInvalidAdUnit = -6;       // an empty or unknown ad unit id
inline constexpr int kAdNotReady = -24;         // show requested without a loaded ad
inline constexpr int kDisplayFailed = -23;      // the loaded ad could not be shown
inline constexpr int kAlreadyShowing = -25;     // another full-screen ad is on screen
}  // namespace AdErrorCode

// What a rewarded ad pays: a label and an amount, as configured on the network.
struct AdReward {
  std::string label;
  std::int32_t amount = 0;

  bool operator==(const AdReward&) const = default;
};

// Facts about the ad an event is about; the game ignores them, reports may use them.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
};

// What the SDK-initialised event carries (ignored by the game).
struct AdSdkConfiguration {
  std::string countryCode;
};

enum class BannerPosition { BottomCenter, TopCenter };

// The events of one full-screen ad format. Every handler receives the ad unit id first.
struct FullscreenAdEvents {
  CallbackList<const std::string&, const AdInfo&> OnAdLoadedEvent;
  CallbackList<const std::string&, int> OnAdLoadFailedEvent;
  CallbackList<const std::string&, int, const AdInfo&> OnAdDisplayFailedEvent;
  CallbackList<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  CallbackList<const std::string&, const AdInfo&> OnAdClickedEvent;
  CallbackList<const std::string&, const AdInfo&> OnAdHiddenEvent;
};

struct RewardedAdEvents : FullscreenAdEvents {
  CallbackList<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

struct BannerAdEvents {
  CallbackList<const std::string&, const AdInfo&> OnAdLoadedEvent;
  CallbackList<const std::string&, int> OnAdLoadFailedEvent;
  CallbackList<const std::string&, const AdInfo&> OnAdClickedEvent;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  CallbackList<const AdSdkConfiguration&> OnSdkInitializedEvent;
  FullscreenAdEvents Interstitial;
  RewardedAdEvents Rewarded;
  BannerAdEvents Banner;

  // Must precede InitializeSdk; the key identifies the game to the network and is never logged.
  virtual void SetSdkKey(const std::string& key) = 0;
  // Starts the SDK; OnSdkInitializedEvent follows once it is ready. A second call does nothing.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  // A banner is created once; it loads on its own and raises the banner-loaded event each time.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
};

// Stands in when no network was installed: it never initialises, so nothing ever loads.
class NullAdNetwork : public AdNetwork {
 public:
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {}
  bool IsInitialized() const override { return false; }
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) const override { return false; }
  void ShowInterstitial(const std::string&) override {}
  void LoadRewardedAd(const std::string&) override {}
  bool IsRewardedAdReady(const std::string&) const override { return false; }
  void ShowRewardedAd(const std::string&) override {}
  void CreateBanner(const std::string&, BannerPosition) override {}
  void SetBannerBackgroundColor(const std::string&, const Color&) override {}
  void ShowBanner(const std::string&) override {}
};

}  // namespace dm
