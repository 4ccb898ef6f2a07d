// An ad network for tests: records every call, answers readiness from sets the test fills, and
// lets the test raise any event through the network's own event lists.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/services/ad_network.h"

namespace dm::test {

class FakeAdNetwork : public AdNetwork {
 public:
  struct Call {
    std::string what;
    std::string adUnitId;
  };

  void SetSdkKey(const std::string& key) override { sdkKey = key; }
  void InitializeSdk() override { Record("InitializeSdk", ""); }
  bool IsInitialized() const override { return initialized; }

  void LoadInterstitial(const std::string& id) override { Record("LoadInterstitial", id); }
  bool IsInterstitialReady(const std::string& id) const override {
    ++readinessQuestions;
    return readyInterstitials.count(id) > 0;
  }
  void ShowInterstitial(const std::string& id) override { Record("ShowInterstitial", id); }

  void LoadRewardedAd(const std::string& id) override { Record("LoadRewardedAd", id); }
  bool IsRewardedAdReady(const std::string& id) const override {
    ++readinessQuestions;
    return readyRewarded.count(id) > 0;
  }
  void ShowRewardedAd(const std::string& id) override { Record("ShowRewardedAd", id); }

  void CreateBanner(const std::string& id, BannerPosition position) override {
    bannerPosition = position;
    Record("CreateBanner", id);
  }
  void SetBannerBackgroundColor(const std::string& id, const Color& color) override {
    bannerBackground = color;
    Record("SetBannerBackgroundColor", id);
  }
  void ShowBanner(const std::string& id) override { Record("ShowBanner", id); }

  // Marks the SDK ready and raises its event, as the real one does once it has started.
  void FinishInitialization() {
    initialized = true;
    OnSdkInitializedEvent.Invoke(AdSdkConfiguration{});
  }

  int CountOf(const std::string& what, const std::string& id) const {
    int n = 0;
    for (const Call& call : calls) n += (call.what == what && call.adUnitId == id) ? 1 : 0;
    return n;
  }
  int CountOf(const std::string& what) const {
    int n = 0;
    for (const Call& call : calls) n += call.what == what ? 1 : 0;
    return n;
  }

  std::vector<Call> calls;
  std::set<std::string> readyInterstitials;
  std::set<std::string> readyRewarded;
  std::string sdkKey;
  bool initialized = false;
  mutable int readinessQuestions = 0;
  BannerPosition bannerPosition = BannerPosition::TopCenter;
  Color bannerBackground = Color::Clear();

 private:
  void Record(const std::string& what, const std::string& id) { calls.push_back({what, id}); }
};

}  // namespace dm::test
