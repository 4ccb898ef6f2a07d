// The game's ad network on the desktop: a mediation network simulated in-process behind the same
// interface a real SDK has. Its answers take game time (start-up, load latency), some loads get no
// ad or fail, some shows fail to display, all as the ad_simulation settings say; random draws come
// from one seeded generator, so a run with the same seed and inputs behaves the same.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/services/ad_network.h"
#include "platform/services/simulated_ad_overlay.h"
#include "platform/settings.h"

namespace dm {

class SimulatedAdBanner;

class SimulatedAdNetwork : public AdNetwork {
 public:
  // What every rewarded ad of the simulation pays.
  static inline const AdReward kReward{"Reward", 1};
  static constexpr const char* kNetworkName = "Doodlemere Local";
  // A banner without fill tries again after this long.
  static constexpr double kBannerRetrySeconds = 30.0;

  SimulatedAdNetwork(AdSimulationSettings simulation, unsigned seed, std::vector<std::string> promotedGames);
  ~SimulatedAdNetwork() override;
  SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
  SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return _initialized; }

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) override;
  void ShowBanner(const std::string& adUnitId) override;

  // The full-screen ad on screen, if any (tests and the gallery look at it).
  SimulatedAdOverlay* CurrentOverlay() const { return _overlay.Get(); }
  SimulatedAdBanner* BannerView(const std::string& adUnitId) const;

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  struct Unit {
    UnitState state = UnitState::Idle;
    int creative = 0;
  };
  struct BannerSlot {
    Ref<SimulatedAdBanner> view;
    Color background = Color::Black();
    int creative = 0;
    bool loaded = false;
  };

  std::map<std::string, Unit>& UnitsOf(FullscreenAdKind kind);
  const std::map<std::string, Unit>& UnitsOf(FullscreenAdKind kind) const;
  FullscreenAdEvents& EventsOf(FullscreenAdKind kind);
  bool IsReady(FullscreenAdKind kind, const std::string& adUnitId) const;
  void Load(FullscreenAdKind kind, const std::string& adUnitId);
  void AnswerLoad(FullscreenAdKind kind, const std::string& adUnitId);
  void Show(FullscreenAdKind kind, const std::string& adUnitId);
  void FailDisplay(FullscreenAdKind kind, const std::string& adUnitId, int code);
  void OnClosed(FullscreenAdKind kind, const std::string& adUnitId);
  void LoadBanner(const std::string& adUnitId);

  // A uniform draw in [0, 1) from the seeded generator.
  double Draw();
  int DrawCreative();
  AdInfo InfoFor(const std::string& adUnitId) const;
  // Runs fn on the main thread after `seconds` of game time (never inside the calling function),
  // dropped once this network is gone.
  void Later(double seconds, std::function<void()> fn);

  AdSimulationSettings _simulation;
  std::mt19937 _random;
  std::vector<std::string> _promotedGames;
  std::string _sdkKey;
  bool _initializing = false;
  bool _initialized = false;
  std::map<std::string, Unit> _interstitials;
  std::map<std::string, Unit> _rewarded;
  std::map<std::string, BannerSlot> _banners;
  Ref<SimulatedAdOverlay> _overlay;
  std::shared_ptr<Liveness> _life = std::make_shared<Liveness>();
};

}  // namespace dm
