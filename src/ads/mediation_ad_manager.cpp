// The network calls and event wiring of the game's ad manager.
#include "ads/mediation_ad_manager.h"

#include <algorithm>

#include "analytics/attribution_manager.h"
#include "platform/services/services.h"

namespace dm {
namespace {

// A handler that reaches the manager only while it lives: the network keeps its handlers for the
// whole run, the manager's scene object may not.
template <class Fn>
auto WhileAlive(MediationAdManager* manager, Fn fn) {
  // Captures a Ref instead of the raw pointer, so an event arriving after the manager is gone
  // finds null and is dropped. The generic arguments let one wrapper serve events of different
  // signatures.
  return [self = Ref<MediationAdManager>(manager), fn](const auto&... args) {
    if (MediationAdManager* live = self.Get()) fn(*live, args...);
  };
}

// Passes an event on to `listener` only when its id's position among the rewarded ids is `index`.
struct IndexFilter {
  Ref<MediationAdManager> manager;
  AdEventListener listener;
  // Both the position to match and the value the listener receives.
  int index;

  // Looks the id up at event time, not at registration. With ids "a" and "b" and index 1, an event
  // for "b" passes, while "a" or an unlisted id does not.
  bool Matches(const std::string& adUnitId) const {
    const MediationAdManager* live = manager.Get();
    if (!live) return false;
    const std::optional<int> position = live->RewardedIndexOf(adUnitId);
    return position && *position == index;
  }
  void operator()(const std::string& adUnitId, const AdInfo&) const {
    if (Matches(adUnitId)) listener(adUnitId, index);
  }
  // The load error code is dropped: a listener registered for index 1 receives 1, whatever the
  // code was. The manager's own handler still gets the code.
  void operator()(const std::string& adUnitId, int) const {
    if (Matches(adUnitId)) listener(adUnitId, index);
  }
  void operator()(const std::string& adUnitId, int, const AdInfo&) const {
    if (Matches(adUnitId)) listener(adUnitId, index);
  }
};

}  // namespace

AdNetwork& MediationAdManager::Network() { return Services::Ads(); }

// A linear search in which the first match wins, so an id listed twice resolves to its lower
// position.
std::optional<int> MediationAdManager::RewardedIndexOf(const std::string& adUnitId) const {
  const auto& ids = RewardedAdUnitIds();
  const auto it = std::find(ids.begin(), ids.end(), adUnitId);
  if (it == ids.end()) return std::nullopt;
  return static_cast<int>(it - ids.begin());
}

// ---- start-up

void MediationAdManager::Initialize() {
  AdNetwork& network = Network();
  // Subscribed before InitializeSdk, so the event is caught even if the network raises it inside
  // that call.
  network.OnSdkInitializedEvent += WhileAlive(this, [](MediationAdManager& m, const AdSdkConfiguration&) {
    m.OnSdkInitialized();
  });
  // The key is a setting; it is handed over and never logged.
  network.SetSdkKey(Services::GetSettings().MediationSdkKey());
  network.InitializeSdk();
}

// Runs once the network reports ready. Each Initialize call below does nothing without a usable id
// or list; the interstitial and rewarded ones wire their handlers before asking for the first
// load, so an early result is not missed.
void MediationAdManager::OnSdkInitialized() {
  if (AttributionManager* attribution = AttributionManager::Instance()) attribution->AttributionConnect();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
}

// ---- interstitial

bool MediationAdManager::IsInterstitialReady() { return Network().IsInterstitialReady(InterstitialAdUnitId()); }
// ShowInterstitial has already checked readiness, stored the fallback action and raised the
// on-screen flag, so a display failure reported during this call finds both in place.
void MediationAdManager::_ShowInterstitial() { Network().ShowInterstitial(InterstitialAdUnitId()); }
void MediationAdManager::_LoadInterstitial() { Network().LoadInterstitial(InterstitialAdUnitId()); }

// Connects network events to the base class handlers, which hold the reload rules. Each call adds
// another set of handlers, so it belongs in start-up, not in a reload.
void MediationAdManager::_InitializeInterstitialAds() {
  FullscreenAdEvents& events = Network().Interstitial;
  events.OnAdLoadedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    // The empty braces make a monostate value, meaning the event carries no data.
    m.OnInterstitialLoadedEvent(id, {});
  });
  events.OnAdLoadFailedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, int code) {
    m.OnInterstitialFailedEvent(id, code);
  });
  // Leads to the handler that lowers the on-screen flag, loads again and runs the stored fallback,
  // so the game goes on without an ad.
  events.OnAdDisplayFailedEvent +=
      WhileAlive(this, [](MediationAdManager& m, const std::string& id, int code, const AdInfo&) {
        m.OnInterstitialFailedToDisplayEvent(id, code);
      });
  events.OnAdHiddenEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    m.OnInterstitialDismissedEvent(id, {});
  });
}

// Unlike the manager's own handlers, this listener is stored without a lifetime check. One that
// captures an object must test it itself, as ShowBanner's does with a Ref.
void MediationAdManager::AddOnInterstitialLoadedEventListener(AdEventListener listener) {
  Network().Interstitial.OnAdLoadedEvent += [listener](const std::string& id, const AdInfo&) { listener(id, {}); };
}
// Passes the network's error code on, whereas rewarded failure listeners receive their index.
void MediationAdManager::AddOnInterstitialFailedEventListener(AdEventListener listener) {
  Network().Interstitial.OnAdLoadFailedEvent += [listener](const std::string& id, int code) { listener(id, code); };
}
void MediationAdManager::AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) {
  Network().Interstitial.OnAdDisplayFailedEvent += [listener](const std::string& id, int code, const AdInfo&) {
    listener(id, code);
  };
}
void MediationAdManager::AddOnInterstitialDismissedEventListener(AdEventListener listener) {
  Network().Interstitial.OnAdHiddenEvent += [listener](const std::string& id, const AdInfo&) { listener(id, {}); };
}

// ---- rewarded

void MediationAdManager::_InitializeRewardedAds() {
  RewardedAdEvents& events = Network().Rewarded;
  events.OnAdLoadedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    m.OnRewardedAdLoadedEvent(id, {});
  });
  // The id travels with the failure, so the delayed retry asks for just that unit and leaves the
  // other rewarded units alone.
  events.OnAdLoadFailedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, int code) {
    m.OnRewardedAdFailedEvent(id, code);
  });
  events.OnAdDisplayFailedEvent +=
      WhileAlive(this, [](MediationAdManager& m, const std::string& id, int code, const AdInfo&) {
        m.OnRewardedAdFailedToDisplayEvent(id, code);
      });
  events.OnAdDisplayedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    m.OnRewardedAdDisplayedEvent(id, {});
  });
  events.OnAdClickedEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    m.OnRewardedAdClickedEvent(id, {});
  });
  // Closing the ad lowers the on-screen flag and reloads the same unit through a routine with zero
  // delay.
  events.OnAdHiddenEvent += WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdInfo&) {
    m.OnRewardedAdDismissedEvent(id, {});
  });
  // The reward record goes into the event value, so the handler's argument holds an AdReward here,
  // not an int.
  events.OnAdReceivedRewardEvent +=
      WhileAlive(this, [](MediationAdManager& m, const std::string& id, const AdReward& reward, const AdInfo&) {
        m.OnRewardedAdReceivedRewardEvent(id, reward);
      });
}

void MediationAdManager::_LoadRewardedAd(int index) {
  // An index out of range or with a blank id gives no id, and the network is not called.
  if (const auto id = AndroidAdUnits().Rewarded(index)) Network().LoadRewardedAd(*id);
}
void MediationAdManager::_LoadRewardedAd(const std::string& adUnitId) { Network().LoadRewardedAd(adUnitId); }

bool MediationAdManager::IsRewardedAdReady(int index) {
  const auto id = AndroidAdUnits().Rewarded(index);
  // The id is tested first, so an unusable index reads as not ready and ShowReward runs its
  // fallback.
  return id && Network().IsRewardedAdReady(*id);
}

void MediationAdManager::ShowRewardedAd(int index) {
  if (const auto id = AndroidAdUnits().Rewarded(index)) Network().ShowRewardedAd(*id);
}

void MediationAdManager::AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdLoadedEvent += IndexFilter{this, std::move(listener), index};
}
// The filter's int overload handles this event, so the listener gets its own index in place of the
// error code.
void MediationAdManager::AddOnRewardedAdFailedEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdLoadFailedEvent += IndexFilter{this, std::move(listener), index};
}
void MediationAdManager::AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdDisplayFailedEvent += IndexFilter{this, std::move(listener), index};
}
void MediationAdManager::AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdDisplayedEvent += IndexFilter{this, std::move(listener), index};
}
void MediationAdManager::AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdClickedEvent += IndexFilter{this, std::move(listener), index};
}
void MediationAdManager::AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) {
  Network().Rewarded.OnAdHiddenEvent += IndexFilter{this, std::move(listener), index};
}

// Calls Matches directly instead of using the filter's call operators, since those would hand over
// the index and lose the reward record.
void MediationAdManager::AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) {
  IndexFilter filter{this, std::move(listener), index};
  Network().Rewarded.OnAdReceivedRewardEvent += [filter](const std::string& id, const AdReward& reward,
                                                         const AdInfo&) {
    // Logged before the filter, once per registered listener: with three listeners, one reward
    // writes this line three times.
    Log::Info("adUnitId: " + id);
    if (filter.Matches(id)) filter.listener(id, reward);
  };
}

void MediationAdManager::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdEventValue& args) {
  // The base call lowers the on-screen flag, so an override must keep it.
  IAdManager::OnRewardedAdReceivedRewardEvent(adUnitId, args);
  Log::Info("OnRewardedAdReceivedRewardEvent");
}

// ---- banner

void MediationAdManager::ShowBannerAd() {
  // Checked here as well as in ShowBanner, because the banner-loaded listener calls this method
  // directly.
  if (HasBanner()) Network().ShowBanner(BannerAdUnitId());
}

void MediationAdManager::_InitializeBannerAds() {
  if (!HasBanner()) return;
  // Creation comes first, since the colour call addresses the banner by the same id.
  Network().CreateBanner(BannerAdUnitId(), BannerPosition::BottomCenter);
  Network().SetBannerBackgroundColor(BannerAdUnitId(), Color::Black());
}

void MediationAdManager::AddOnBannerAdLoadedEventListener(AdEventListener listener) {
  Network().Banner.OnAdLoadedEvent += [listener](const std::string& id, const AdInfo&) { listener(id, {}); };
}
// This and the next two methods accept a listener and drop it, so it is never called.
void MediationAdManager::AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) { (void)listener; }
void MediationAdManager::AddOnBannerAdOpenedEventListener(AdEventListener listener) { (void)listener; }
void MediationAdManager::AddOnBannerAdClosedEventListener(AdEventListener listener) { (void)listener; }

}  // namespace dm
