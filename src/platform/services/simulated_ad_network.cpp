// The simulated mediation network: load answers, fill and failures, showing and closing.
#include "platform/services/simulated_ad_network.h"

#include "platform/backend/url_opener.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/simulated_ad_banner.h"

namespace dm {

// Plays the part of a mediation SDK: requests return at once and answers arrive later as events,
// scheduled on the engine in game time. Start-up must finish before loads or banners are accepted.
// Each full-screen ad unit moves from Idle through Loading and Ready to Showing and back to Idle,
// while one overlay reference, shared by both kinds, keeps a second ad from opening. Banners have
// their own slots, which load on creation and retry until filled. Failures, fill and creatives are
// drawn from one seeded generator, so adding, removing or reordering a draw changes the results
// that follow for a given seed.
SimulatedAdNetwork::SimulatedAdNetwork(AdSimulationSettings simulation, unsigned seed,
                                       std::vector<std::string> promotedGames)
    : _simulation(simulation), _random(seed), _promotedGames(std::move(promotedGames)) {}

// Clears the shared flag that scheduled answers and view callbacks test, since those may still be
// held elsewhere after this object is gone.
SimulatedAdNetwork::~SimulatedAdNetwork() { _life->alive = false; }

// The largest result is (2^24 - 1) / 2^24, just under 1. So a test of Draw() < rate always passes
// at rate 1 and never at rate 0.
double SimulatedAdNetwork::Draw() {
  // 24 bits of the generator's output: the same numbers with every standard library.
  return static_cast<double>(_random() >> 8) / static_cast<double>(1u << 24);
}

int SimulatedAdNetwork::DrawCreative() {
  if (_promotedGames.empty()) return 0;
  // Scales the draw to a list index: with 3 games, a draw of 0.7 gives 2.1, cut to index 2. An
  // empty list returns before drawing and so uses up no random number.
  return static_cast<int>(Draw() * static_cast<double>(_promotedGames.size()));
}

AdInfo SimulatedAdNetwork::InfoFor(const std::string& adUnitId) const { return {adUnitId, kNetworkName}; }

// A delay of 0 still goes through the scheduler, so callers finish their own state changes before
// listeners run.
void SimulatedAdNetwork::Later(double seconds, std::function<void()> fn) {
  if (!Engine::HasCurrent()) {
    Log::Error("ad network: no engine runs, so an answer of the network is dropped");
    return;
  }
  Engine::Current().Schedule(static_cast<float>(seconds), std::move(fn), _life);
}

void SimulatedAdNetwork::SetSdkKey(const std::string& key) { _sdkKey = key; }

void SimulatedAdNetwork::InitializeSdk() {
  // Repeated calls are ignored both while start-up is pending and after it, so the initialised
  // event is not scheduled twice.
  if (_initializing || _initialized) return;
  if (_sdkKey.empty()) {
    // A real SDK refuses to start without the game's key; no ad will ever load.
    Log::Error("ad network: no SDK key is set (mediation_sdk_key); the network does not start");
    return;
  }
  _initializing = true;
  Later(_simulation.initSeconds, [this] {
    _initializing = false;
    _initialized = true;
    Log::Info("ad network: initialised");
    OnSdkInitializedEvent.Invoke(AdSdkConfiguration{"JP"});
  });
}

std::map<std::string, SimulatedAdNetwork::Unit>& SimulatedAdNetwork::UnitsOf(FullscreenAdKind kind) {
  return kind == FullscreenAdKind::Interstitial ? _interstitials : _rewarded;
}

const std::map<std::string, SimulatedAdNetwork::Unit>& SimulatedAdNetwork::UnitsOf(FullscreenAdKind kind) const {
  return kind == FullscreenAdKind::Interstitial ? _interstitials : _rewarded;
}

FullscreenAdEvents& SimulatedAdNetwork::EventsOf(FullscreenAdKind kind) {
  if (kind == FullscreenAdKind::Interstitial) return Interstitial;
  return Rewarded;
}

bool SimulatedAdNetwork::IsReady(FullscreenAdKind kind, const std::string& adUnitId) const {
  const auto& units = UnitsOf(kind);
  // Uses find rather than operator[], so asking about an unknown unit does not create an entry for
  // it.
  const auto it = units.find(adUnitId);
  return it != units.end() && it->second.state == UnitState::Ready;
}

void SimulatedAdNetwork::Load(FullscreenAdKind kind, const std::string& adUnitId) {
  if (adUnitId.empty()) {
    // Refused requests are answered through the failure event too, so a caller waiting for an
    // event is not left hanging.
    Later(0, [this, kind] { EventsOf(kind).OnAdLoadFailedEvent.Invoke("", AdErrorCode::kInvalidAdUnit); });
    return;
  }
  if (!_initialized) {
    Later(0, [this, kind, adUnitId] { EventsOf(kind).OnAdLoadFailedEvent.Invoke(adUnitId, AdErrorCode::kNotInitialized); });
    return;
  }
  Unit& unit = UnitsOf(kind)[adUnitId];
  // An ad whose view went away without being closed (its scene object destroyed) is spent.
  if (unit.state == UnitState::Showing && !_overlay) unit.state = UnitState::Idle;
  // A unit that is loading, loaded or on screen keeps its ad; the request adds nothing.
  if (unit.state != UnitState::Idle) return;
  unit.state = UnitState::Loading;
  Later(_simulation.latencySeconds, [this, kind, adUnitId] { AnswerLoad(kind, adUnitId); });
}

// Ends a load with a loaded or a failed event. The unit's state is settled before either is sent,
// so a listener may call Load or Show again straight from its handler.
void SimulatedAdNetwork::AnswerLoad(FullscreenAdKind kind, const std::string& adUnitId) {
  Unit& unit = UnitsOf(kind)[adUnitId];
  if (unit.state != UnitState::Loading) return;
  int error = 0;
  // The fill draw is made only when the failure draw passes. With failureRate 0.1 and fillRate
  // 0.8, 10% of loads end in a network error, 0.9 × 0.2 = 18% in no fill, and 72% succeed.
  if (Draw() < _simulation.failureRate) {
    error = AdErrorCode::kNetworkError;
  } else if (!(Draw() < _simulation.fillRate)) {
    error = AdErrorCode::kNoFill;
  }
  if (error != 0) {
    unit.state = UnitState::Idle;
    EventsOf(kind).OnAdLoadFailedEvent.Invoke(adUnitId, error);
    return;
  }
  unit.state = UnitState::Ready;
  // Chosen at load time and kept as an index, from which Show rebuilds the same creative.
  unit.creative = DrawCreative();
  EventsOf(kind).OnAdLoadedEvent.Invoke(adUnitId, InfoFor(adUnitId));
}

void SimulatedAdNetwork::FailDisplay(FullscreenAdKind kind, const std::string& adUnitId, int code) {
  Later(0, [this, kind, adUnitId, code] {
    EventsOf(kind).OnAdDisplayFailedEvent.Invoke(adUnitId, code, InfoFor(adUnitId));
  });
}

void SimulatedAdNetwork::Show(FullscreenAdKind kind, const std::string& adUnitId) {
  // Checked before readiness, so with an ad on screen the answer is kAlreadyShowing even for a
  // unit that has nothing loaded.
  if (_overlay) {
    FailDisplay(kind, adUnitId, AdErrorCode::kAlreadyShowing);
    return;
  }
  if (!IsReady(kind, adUnitId)) {
    FailDisplay(kind, adUnitId, AdErrorCode::kAdNotReady);
    return;
  }
  Unit& unit = UnitsOf(kind)[adUnitId];
  if (Draw() < _simulation.displayFailureRate) {
    // The loaded ad is spent either way, as with a real network.
    unit.state = UnitState::Idle;
    FailDisplay(kind, adUnitId, AdErrorCode::kDisplayFailed);
    return;
  }
  if (!Engine::HasCurrent()) {
    unit.state = UnitState::Idle;
    Log::Error("ad network: no engine runs to show an ad on");
    return;
  }
  unit.state = UnitState::Showing;
  FullscreenAdCallbacks callbacks;
  // The overlay's callbacks can outlast this network, so they test a weak reference to the flag
  // before touching any member through this.
  std::weak_ptr<Liveness> life = _life;
  auto alive = [life] {
    auto l = life.lock();
    return l && l->alive;
  };
  if (kind == FullscreenAdKind::Rewarded) {
    callbacks.onReward = [this, alive, adUnitId] {
      if (alive()) Rewarded.OnAdReceivedRewardEvent.Invoke(adUnitId, kReward, InfoFor(adUnitId));
    };
  }
  const AdCreative creative = CreativeFor(_promotedGames, unit.creative);
  // A tap on the creative is reported and leads to the promoted game's page, as a real ad's would.
  callbacks.onClicked = [this, alive, kind, adUnitId, page = creative.pageUrl] {
    if (!alive()) return;
    EventsOf(kind).OnAdClickedEvent.Invoke(adUnitId, InfoFor(adUnitId));
    if (!page.empty()) UrlOpener::Open(page);
  };
  // Closing is what returns the unit to Idle and lets the next ad open.
  callbacks.onClosed = [this, alive, kind, adUnitId] {
    if (alive()) OnClosed(kind, adUnitId);
  };
  const FullscreenAdTiming timing{_simulation.interstitialCloseDelaySeconds, _simulation.rewardedSeconds};
  _overlay = SimulatedAdOverlay::Open(Engine::Current(), kind, creative, timing, std::move(callbacks));
  // Sent after Show has returned, so the caller does not receive the displayed event inside its
  // own call.
  Later(0, [this, kind, adUnitId] { EventsOf(kind).OnAdDisplayedEvent.Invoke(adUnitId, InfoFor(adUnitId)); });
}

// The unit and overlay are cleared before the hidden event, so a listener can load the next ad, or
// show another unit that is ready, from its handler.
void SimulatedAdNetwork::OnClosed(FullscreenAdKind kind, const std::string& adUnitId) {
  UnitsOf(kind)[adUnitId].state = UnitState::Idle;
  _overlay = nullptr;
  EventsOf(kind).OnAdHiddenEvent.Invoke(adUnitId, InfoFor(adUnitId));
}

void SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId) { Load(FullscreenAdKind::Interstitial, adUnitId); }
bool SimulatedAdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
  return IsReady(FullscreenAdKind::Interstitial, adUnitId);
}
void SimulatedAdNetwork::ShowInterstitial(const std::string& adUnitId) { Show(FullscreenAdKind::Interstitial, adUnitId); }

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) { Load(FullscreenAdKind::Rewarded, adUnitId); }
bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
  return IsReady(FullscreenAdKind::Rewarded, adUnitId);
}
void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) { Show(FullscreenAdKind::Rewarded, adUnitId); }

SimulatedAdBanner* SimulatedAdNetwork::BannerView(const std::string& adUnitId) const {
  const auto it = _banners.find(adUnitId);
  return it == _banners.end() ? nullptr : it->second.view.Get();
}

void SimulatedAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  (void)position;  // the game's one banner sits at the bottom centre; the view knows no other place
  if (adUnitId.empty() || !_initialized || !Engine::HasCurrent()) {
    Log::Warning("ad network: a banner needs an ad unit id and a started network; none is created");
    return;
  }
  // May find a slot made earlier by SetBannerBackgroundColor; its colour is then used for the new
  // view. Without one the background is black.
  BannerSlot& slot = _banners[adUnitId];
  // One living view per ad unit. If the view has been destroyed, the reference is empty and a new
  // one is built.
  if (slot.view) return;
  SimulatedAdBanner* view = SimulatedAdBanner::Create(Engine::Current(), slot.background);
  std::weak_ptr<Liveness> life = _life;
  view->onClicked = [this, life, adUnitId] {
    auto alive = life.lock();
    if (!alive || !alive->alive) return;
    Banner.OnAdClickedEvent.Invoke(adUnitId, InfoFor(adUnitId));
    const BannerSlot& shown = _banners[adUnitId];
    // A tap on the unfilled strip is still reported, but opens no page because there is no
    // creative yet.
    if (shown.loaded) {
      const AdCreative creative = CreativeFor(_promotedGames, shown.creative);
      if (!creative.pageUrl.empty()) UrlOpener::Open(creative.pageUrl);
    }
  };
  slot.view = view;
  slot.loaded = false;
  Later(_simulation.latencySeconds, [this, adUnitId] { LoadBanner(adUnitId); });
}

// Runs once after creation and again after each miss until a creative arrives. The chain also ends
// when the view is gone.
void SimulatedAdNetwork::LoadBanner(const std::string& adUnitId) {
  BannerSlot& slot = _banners[adUnitId];
  SimulatedAdBanner* view = slot.view.Get();
  if (!view) return;
  // Unlike full-screen loads, a failure and a lack of fill are both reported as kNoFill. The fill
  // draw is skipped when the failure draw already decides.
  if (Draw() < _simulation.failureRate || !(Draw() < _simulation.fillRate)) {
    Banner.OnAdLoadFailedEvent.Invoke(adUnitId, AdErrorCode::kNoFill);
    Later(kBannerRetrySeconds, [this, adUnitId] { LoadBanner(adUnitId); });
    return;
  }
  slot.loaded = true;
  slot.creative = DrawCreative();
  view->ShowCreative(CreativeFor(_promotedGames, slot.creative));
  Banner.OnAdLoadedEvent.Invoke(adUnitId, InfoFor(adUnitId));
}

void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) {
  // Creates the slot if needed, so a colour set before CreateBanner is kept for it.
  BannerSlot& slot = _banners[adUnitId];
  slot.background = color;
  if (SimulatedAdBanner* view = slot.view.Get()) view->SetBackground(color);
}

void SimulatedAdNetwork::ShowBanner(const std::string& adUnitId) {
  SimulatedAdBanner* view = BannerView(adUnitId);
  if (!view) {
    Log::Info("ad network: ShowBanner before the banner exists; it shows once created and loaded");
    return;
  }
  // Reveals the strip whether or not a creative has loaded; until then it shows the plain
  // background.
  view->SetVisible(true);
}

}  // namespace dm
