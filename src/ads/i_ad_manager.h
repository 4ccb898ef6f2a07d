// The ad manager's network-independent half: which ad unit ids exist, whether an ad may show, what
// happens when none is ready, the on-screen flag, and how failed or finished ads load again. A
// concrete manager supplies the network calls and passes the network's events to the handlers.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_event.h"
#include "ads/ad_units.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "state/singleton_component.h"

namespace dm {

template <class T>
class IAdManager : public SingletonComponent<T> {
 public:
  // A unit that failed to load is asked for again after this long.
  static constexpr float kLoadRetrySeconds = 3.0f;

  bool IsShowingVideoAd() const { return _IsShowingVideoAd; }

  virtual const AdUnits& AndroidAdUnits() const = 0;
  virtual const AdUnits& IOSAdUnits() const = 0;

  const std::string& InterstitialAdUnitId() const { return AndroidAdUnits().Interstitial(); }
  const std::vector<std::string>& RewardedAdUnitIds() const { return AndroidAdUnits().Rewards(); }
  const std::string& BannerAdUnitId() const { return AndroidAdUnits().Banner(); }
  bool HasInterstitial() const { return AndroidAdUnits().HasInterstitial(); }
  bool HasBanner() const { return AndroidAdUnits().HasBanner(); }
  bool HasRewared(int index) const { return AndroidAdUnits().HasRewared(index); }

  // Starts the network on the first frame; the manager then lives for the whole run.
  void Start() override {
    Initialize();
    this->GetEngine().MarkSurvivor(&this->Owner());
  }

  // Shows an interstitial when one can show, else runs actionIfAdNotInited at once. A shown ad ends
  // with the dismissed listeners (closed) or, when it fails to display, with actionIfAdNotInited,
  // so the caller always goes on. actionForDebug is accepted and never run.
  void ShowInterstitial(std::function<void()> actionIfAdNotInited, std::function<void()> actionForDebug) {
    (void)actionForDebug;
    if (!actionIfAdNotInited) {
      Log::Error("ShowInterstitial: no action to run without an ad; nothing is shown");
      return;
    }
    if (!HasInterstitial() || !IsInterstitialReady()) {
      actionIfAdNotInited();
      return;
    }
    _interstitialNotShown = std::move(actionIfAdNotInited);
    _IsShowingVideoAd = true;
    _ShowInterstitial();
  }

  // Shows the rewarded ad of `index`, else runs actionIfAdNotInited at once (an index without a
  // usable id counts as not ready). actionForDebug is never run.
  void ShowReward(std::function<void()> actionIfAdNotInited, std::function<void()> actionForDebug, int index) {
    (void)actionForDebug;
    if (!actionIfAdNotInited) {
      Log::Error("ShowReward: no action to run without an ad; nothing is shown");
      return;
    }
    if (!HasRewared(index) || !IsRewardedAdReady(index)) {
      actionIfAdNotInited();
      return;
    }
    _IsShowingVideoAd = true;
    ShowRewardedAd(index);
  }

  // Shows the banner now and again after every banner load; each call adds one more such listener.
  void ShowBanner() {
    if (!HasBanner()) return;
    ShowBannerAd();
    Ref<IAdManager> self(this);
    AddOnBannerAdLoadedEventListener([self](const std::string&, const AdEventValue&) {
      if (IAdManager* manager = self.Get()) manager->ShowBannerAd();
    });
  }

  void InitializeInterstitialAds() {
    if (!HasInterstitial()) return;
    _InitializeInterstitialAds();
    LoadInterstitial();
  }
  void LoadInterstitial() {
    if (HasInterstitial()) _LoadInterstitial();
  }
  void InitializeRewardedAds() {
    if (RewardedAdUnitIds().empty()) return;
    _InitializeRewardedAds();
    LoadRewardedAd();
  }
  void LoadRewardedAd() {
    const int count = static_cast<int>(RewardedAdUnitIds().size());
    for (int index = 0; index < count; ++index) {
      if (HasRewared(index)) _LoadRewardedAd(index);
    }
  }
  void InitializeBannerAds() {
    if (HasBanner()) _InitializeBannerAds();
  }

  // Reloads one rewarded unit after `delay` seconds of game time (0: on the next frame).
  Routine LoadRewardedAdEnum(std::string adUnitId, float delay) {
    co_await WaitSeconds{delay};
    _LoadRewardedAd(adUnitId);
  }

  // ---- supplied by the concrete manager
  virtual void Initialize() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void _ShowInterstitial() = 0;
  virtual void _InitializeInterstitialAds() = 0;
  virtual void _LoadInterstitial() = 0;
  virtual void AddOnInterstitialLoadedEventListener(AdEventListener listener) = 0;
  virtual void AddOnInterstitialFailedEventListener(AdEventListener listener) = 0;
  virtual void AddOnInterstitialFailedToDisplayEventListener(AdEventListener listener) = 0;
  virtual void AddOnInterstitialDismissedEventListener(AdEventListener listener) = 0;

  virtual void _InitializeRewardedAds() = 0;
  virtual void _LoadRewardedAd(int index) = 0;
  virtual void _LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(int index) = 0;
  virtual void ShowRewardedAd(int index) = 0;
  virtual void AddOnRewardedAdLoadedEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdFailedEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdFailedToDisplayEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdDisplayedEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdClickedEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdDismissedEventListener(AdEventListener listener, int index) = 0;
  virtual void AddOnRewardedAdReceivedRewardEventListener(AdEventListener listener, int index) = 0;

  virtual void ShowBannerAd() = 0;
  virtual void _InitializeBannerAds() = 0;
  virtual void AddOnBannerAdLoadedEventListener(AdEventListener listener) = 0;
  virtual void AddOnBannerAdFailedToLoadEventListener(AdEventListener listener) = 0;
  virtual void AddOnBannerAdOpenedEventListener(AdEventListener listener) = 0;
  virtual void AddOnBannerAdClosedEventListener(AdEventListener listener) = 0;

  // ---- handlers of the network's events, with the reload rules
  virtual void OnInterstitialLoadedEvent(const std::string& sender, const AdEventValue& args) {
    (void)sender, (void)args;
  }
  virtual void OnInterstitialFailedEvent(const std::string& sender, const AdEventValue& args) {
    (void)sender, (void)args;
    this->InvokeAfter(kLoadRetrySeconds, &IAdManager::LoadInterstitial);
  }
  virtual void OnInterstitialFailedToDisplayEvent(const std::string& sender, const AdEventValue& args) {
    (void)sender, (void)args;
    _IsShowingVideoAd = false;
    LoadInterstitial();
    // The caller was promised that it goes on; without this it would wait for a close that never comes.
    if (auto goOn = std::exchange(_interstitialNotShown, nullptr)) goOn();
  }
  virtual void OnInterstitialDismissedEvent(const std::string& sender, const AdEventValue& args) {
    (void)sender, (void)args;
    _interstitialNotShown = nullptr;
    _IsShowingVideoAd = false;
    LoadInterstitial();
  }

  virtual void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)adUnitId, (void)args;
  }
  virtual void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)args;
    this->StartRoutine(LoadRewardedAdEnum(adUnitId, kLoadRetrySeconds));
  }
  virtual void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)args;
    _IsShowingVideoAd = false;
    this->StartRoutine(LoadRewardedAdEnum(adUnitId, 0));
  }
  virtual void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)adUnitId, (void)args;
  }
  virtual void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)adUnitId, (void)args;
  }
  virtual void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)args;
    _IsShowingVideoAd = false;
    this->StartRoutine(LoadRewardedAdEnum(adUnitId, 0));
  }
  virtual void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdEventValue& args) {
    (void)adUnitId, (void)args;
    _IsShowingVideoAd = false;
  }

  virtual void OnBannerAdLoadedEvent(const std::string& sender, const AdEventValue& args) { (void)sender, (void)args; }
  virtual void OnBannerAdFailedToLoadEvent(const std::string& sender, const AdEventValue& args) {
    (void)sender, (void)args;
  }
  virtual void OnBannerAdOpenedEvent(const std::string& sender, const AdEventValue& args) { (void)sender, (void)args; }
  virtual void OnBannerAdClosedEvent(const std::string& sender, const AdEventValue& args) { (void)sender, (void)args; }

 protected:
  bool _IsShowingVideoAd = false;

 private:
  // What to run if the interstitial asked for fails to display instead of being closed.
  std::function<void()> _interstitialNotShown;
};

}  // namespace dm
