// The simulated network on a real UI layer: asynchronous start and loads tuned by the settings,
// full-screen ads that block the game and close through BtnAdClose, the rewarded countdown and its
// reward, display failures, the bottom banner, and the same answers for the same seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/url_opener.h"
#include "platform/services/simulated_ad_banner.h"
#include "platform/services/simulated_ad_network.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/opened_urls.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Runs the simulated ad network on the UI fixture and checks timing, event order and what is on
// screen. Started builds a network, subscribes to its events and runs the clock past its start-up;
// from then on loads, shows, taps and back presses add entries to the heard list, which the tests
// compare with the order they expect. Step and RunFor move time on, so a wait just under and one
// just over a configured delay pin down when an answer comes. Clicks are not in that list; the
// tests about them subscribe on their own.
const std::vector<std::string> kGames = {"https://play.example.com/store/apps/details?id=com.example.inkpond"};

class SimulatedAdNetworkTest : public UiFixture {
 protected:
  // Base settings without chance: every load fills, none fails and every show displays. Tests
  // override single values, and their waits are tuned to these delays, so a change here shifts
  // them: 0.5 s to load, 2 s to the interstitial's close button, 3 s to the reward.
  static AdSimulationSettings Simulation() {
    AdSimulationSettings s;
    s.fillRate = 1;
    s.latencySeconds = 0.5;
    s.failureRate = 0;
    s.initSeconds = 1;
    s.displayFailureRate = 0;
    s.interstitialCloseDelaySeconds = 2;
    s.rewardedSeconds = 3;
    return s;
  }
  // A started network with the given settings; events are written to `heard` as "event:id[:value]".
  std::unique_ptr<SimulatedAdNetwork> Started(AdSimulationSettings simulation, unsigned seed = 7) {
    auto network = std::make_unique<SimulatedAdNetwork>(simulation, seed, kGames);
    Listen(*network);
    network->SetSdkKey(std::string(86, 'K'));
    network->InitializeSdk();
    // The extra 0.05 s leaves room for the frame on which the start-up finishes, so the network is
    // ready to load when it is returned.
    RunFor(simulation.initSeconds + 0.05);
    return network;
  }
  void Listen(SimulatedAdNetwork& network) {
    network.OnSdkInitializedEvent += [this](const AdSdkConfiguration&) { heard.push_back("init"); };
    ListenFullscreen(network.Interstitial, "i");
    ListenFullscreen(network.Rewarded, "r");
    network.Rewarded.OnAdReceivedRewardEvent += [this](const std::string& id, const AdReward& reward, const AdInfo&) {
      heard.push_back("r.reward:" + id + ":" + std::to_string(reward.amount));
    };
    network.Banner.OnAdLoadedEvent += [this](const std::string& id, const AdInfo&) { heard.push_back("b.loaded:" + id); };
    network.Banner.OnAdLoadFailedEvent += [this](const std::string& id, int code) {
      heard.push_back("b.failed:" + id + ":" + std::to_string(code));
    };
  }
  // Subscribes one set of full-screen events under a prefix, "i" or "r", so interstitial and
  // rewarded entries stay apart in one list. The lambdas copy p, because they run long after this
  // call has returned, and they hold this, so a network must not raise events after the fixture is
  // gone.
  void ListenFullscreen(FullscreenAdEvents& events, const std::string& p) {
    events.OnAdLoadedEvent += [this, p](const std::string& id, const AdInfo&) { heard.push_back(p + ".loaded:" + id); };
    events.OnAdLoadFailedEvent += [this, p](const std::string& id, int code) {
      heard.push_back(p + ".failed:" + id + ":" + std::to_string(code));
    };
    events.OnAdDisplayFailedEvent += [this, p](const std::string& id, int code, const AdInfo&) {
      heard.push_back(p + ".displayFailed:" + id + ":" + std::to_string(code));
    };
    events.OnAdDisplayedEvent += [this, p](const std::string& id, const AdInfo&) { heard.push_back(p + ".displayed:" + id); };
    events.OnAdHiddenEvent += [this, p](const std::string& id, const AdInfo&) { heard.push_back(p + ".hidden:" + id); };
  }
  int Heard(const std::string& entry) const { return static_cast<int>(std::count(heard.begin(), heard.end(), entry)); }
  // The one-argument search skips inactive objects, so this gives null while the button exists but
  // is not yet offered; passing false finds it in that state too.
  SceneObject* CloseButton() const { return engine.FindObject("BtnAdClose"); }

  std::vector<std::string> heard;
};

TEST_F(SimulatedAdNetworkTest, StartsAfterItsInitialisationTimeAndNotWithoutAKey) {
  SimulatedAdNetwork network(Simulation(), 1, kGames);
  Listen(network);
  network.SetSdkKey(std::string(86, 'K'));
  network.InitializeSdk();
  // A second call while the first is still running must not start again: the single "init" below
  // depends on it.
  network.InitializeSdk();
  EXPECT_TRUE(heard.empty());
  RunFor(0.95);
  EXPECT_FALSE(network.IsInitialized());
  RunFor(0.1);
  EXPECT_TRUE(network.IsInitialized());
  EXPECT_EQ(Heard("init"), 1);

  SimulatedAdNetwork keyless(Simulation(), 1, kGames);
  keyless.InitializeSdk();
  RunFor(3);
  EXPECT_FALSE(keyless.IsInitialized());
  EXPECT_TRUE(log.Contains("no SDK key"));
}

TEST_F(SimulatedAdNetworkTest, LoadsAnswerAfterTheLatencyWithFillNoFillOrFailure) {
  struct Case {
    const char* name;
    double fill;
    double failure;
    std::string expected;
  };
  // In the third case the ad would fill, yet the answer is a network error: a failed request
  // outranks the fill rate.
  const Case cases[] = {
      {"full fill", 1, 0, "r.loaded:rw"},
      {"no fill", 0, 0, "r.failed:rw:" + std::to_string(AdErrorCode::kNoFill)},
      {"failing network", 1, 1, "r.failed:rw:" + std::to_string(AdErrorCode::kNetworkError)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdSimulationSettings simulation = Simulation();
    simulation.fillRate = c.fill;
    simulation.failureRate = c.failure;
    auto network = Started(simulation);
    heard.clear();
    network->LoadRewardedAd("rw");
    EXPECT_TRUE(heard.empty()) << "answered inside the call";
    RunFor(0.45);
    EXPECT_TRUE(heard.empty()) << "answered before the latency";
    RunFor(0.1);
    EXPECT_EQ(heard, std::vector<std::string>{c.expected});
    EXPECT_EQ(network->IsRewardedAdReady("rw"), c.expected == "r.loaded:rw");
  }
}

TEST_F(SimulatedAdNetworkTest, TheSameSeedGivesTheSameFillAndFailures) {
  AdSimulationSettings simulation = Simulation();
  simulation.fillRate = 0.5;
  simulation.failureRate = 0.2;
  simulation.latencySeconds = 0;
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run) {
    // Both runs start with seed 42 and make the same calls in the same order. Random draws come
    // from a sequence, so an extra load in one run would shift the results after it.
    auto network = Started(simulation, 42);
    heard.clear();
    for (int i = 0; i < 30; ++i) {
      network->LoadInterstitial("int");
      Step();
      Step();
      if (network->IsInterstitialReady("int")) {
        network->ShowInterstitial("int");
        Step();
        network->CurrentOverlay()->Close();
      }
    }
    runs.push_back(heard);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Both outcomes occur at this fill rate, so the draws do vary.
  EXPECT_GT(std::count(runs[0].begin(), runs[0].end(), "i.loaded:int"), 0);
  EXPECT_GT(std::count(runs[0].begin(), runs[0].end(), "i.failed:int:" + std::to_string(AdErrorCode::kNoFill)), 0);
}

TEST_F(SimulatedAdNetworkTest, AnInterstitialCoversTheGameAndOffersItsCloseButtonAfterTheDelay) {
  // A game button in the middle of the screen, under where the ad will be.
  Canvas* game = MakeCanvas("Game");
  SceneObject* target = MakeTarget(&game->Owner(), "GameButton", {400, 400});
  int gameClicks = 0;
  target->AddComponent<Button>()->onClick.AddListener([&] { ++gameClicks; });
  Tap(ScreenCenterOf(target));
  ASSERT_EQ(gameClicks, 1);

  auto network = Started(Simulation());
  network->LoadInterstitial("int");
  RunFor(0.6);
  heard.clear();
  network->ShowInterstitial("int");
  ASSERT_NE(network->CurrentOverlay(), nullptr);
  // Showing uses up the loaded ad at once, before the displayed event arrives on the next frame.
  EXPECT_FALSE(network->IsInterstitialReady("int"));
  Step();
  EXPECT_EQ(heard, std::vector<std::string>{"i.displayed:int"});
  Tap(ScreenCenterOf(target));
  EXPECT_EQ(gameClicks, 1) << "the game took a tap through the ad";

  ASSERT_NE(engine.FindObject("BtnAdClose", false), nullptr);
  EXPECT_EQ(CloseButton(), nullptr) << "close offered before the delay";
  // Counted from the show, 1.8 s plus the few frames before it stays under the 2 s delay, and the
  // next 0.2 s goes past it.
  RunFor(1.8);
  EXPECT_EQ(CloseButton(), nullptr);
  RunFor(0.2);
  ASSERT_NE(CloseButton(), nullptr);
  Tap(ScreenCenterOf(CloseButton()));
  EXPECT_EQ(Heard("i.hidden:int"), 1);
  EXPECT_EQ(network->CurrentOverlay(), nullptr);
  EXPECT_EQ(engine.FindObject("AdOverlay", false), nullptr);
  Tap(ScreenCenterOf(target));
  EXPECT_EQ(gameClicks, 2);
}

TEST_F(SimulatedAdNetworkTest, ARewardedAdCountsDownPaysAtTheEndAndPaysNothingWhenClosedEarly) {
  auto network = Started(Simulation());
  struct Case {
    const char* name;
    double closeAfter;
    bool paid;
  };
  // The reward is due at 3 s: 1.5 leaves halfway with nothing, 3.2 stays just past the end and is
  // paid.
  const Case cases[] = {{"closed early", 1.5, false}, {"watched", 3.2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network->LoadRewardedAd("rw");
    RunFor(0.6);
    ASSERT_TRUE(network->IsRewardedAdReady("rw"));
    heard.clear();
    network->ShowRewardedAd("rw");
    Step();
    ASSERT_NE(CloseButton(), nullptr) << "a rewarded ad can be left from the start";
    Text* countdown = engine.FindObject("AdCountdown")->GetComponentInChildren<Text>();
    // The seconds are rounded up: after one frame slightly less than 3 s remain and the text still
    // says 3, and a second later slightly less than 2 remain and it says 2.
    EXPECT_EQ(countdown->GetText(), "Reward in 3 s");
    RunFor(1.0);
    EXPECT_EQ(countdown->GetText(), "Reward in 2 s");
    RunFor(c.closeAfter - 1.0);
    if (c.paid) {
      EXPECT_EQ(countdown->GetText(), "Reward earned");
    }
    Tap(ScreenCenterOf(CloseButton()));
    // The reward comes between displayed and hidden, so a listener for hidden can already know
    // whether the ad paid.
    const std::vector<std::string> paid = {"r.displayed:rw", "r.reward:rw:1", "r.hidden:rw"};
    const std::vector<std::string> unpaid = {"r.displayed:rw", "r.hidden:rw"};
    EXPECT_EQ(heard, c.paid ? paid : unpaid);
  }
}

TEST_F(SimulatedAdNetworkTest, ShowsThatCannotHappenFailToDisplayOnALaterFrame) {
  AdSimulationSettings failing = Simulation();
  failing.displayFailureRate = 1;
  auto network = Started(failing);
  network->LoadInterstitial("int");
  RunFor(0.6);
  heard.clear();
  network->ShowInterstitial("int");
  // This ad was never loaded, and it reports not ready even though the display failure rate is 1,
  // so readiness is decided first.
  network->ShowRewardedAd("never-loaded");
  EXPECT_TRUE(heard.empty());
  Step();
  EXPECT_EQ(heard, (std::vector<std::string>{"i.displayFailed:int:" + std::to_string(AdErrorCode::kDisplayFailed),
                                             "r.displayFailed:never-loaded:" + std::to_string(AdErrorCode::kAdNotReady)}));
  EXPECT_EQ(network->CurrentOverlay(), nullptr);
  EXPECT_FALSE(network->IsInterstitialReady("int")) << "a failed show spends the ad";
}

TEST_F(SimulatedAdNetworkTest, TheBannerIsAnOpaqueBlackStripAtTheBottomCentre) {
  auto network = Started(Simulation());
  network->CreateBanner("ban", BannerPosition::BottomCenter);
  network->SetBannerBackgroundColor("ban", Color::Black());
  SimulatedAdBanner* banner = network->BannerView("ban");
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->IsVisible());
  network->ShowBanner("ban");
  RunFor(0.6);
  EXPECT_EQ(Heard("b.loaded:ban"), 1);
  EXPECT_TRUE(banner->IsVisible());
  Step();
  // The strip spans the bottom of the screen, centred; its edges (outside the creative) are black.
  SceneObject* strip = engine.FindObject("AdBannerStrip");
  const Vector2 centre = ScreenCenterOf(strip);
  EXPECT_NEAR(centre.x, kWidth / 2.0f, 1.0f);
  const Framebuffer& frame = ui.Renderer().Target();
  // Screen rows count up from the bottom edge, so row 2 lies inside the strip; the columns are
  // near the left edge, in the middle and near the right edge.
  for (int x : {2, kWidth / 2, kWidth - 3}) {
    const Color edge = frame.ReadPixelScreen(x, 2);
    EXPECT_EQ(edge.a, 1.0f) << x;
    EXPECT_LT(edge.r + edge.g + edge.b, 0.01f) << x;
  }
  // Just above the strip the screen is the game's, as in the middle of the screen.
  const Color above = frame.ReadPixelScreen(kWidth / 2, static_cast<int>(centre.y * 2 + 4));
  const Color middle = frame.ReadPixelScreen(kWidth / 2, kHeight / 2);
  EXPECT_EQ(above.r, middle.r);
  EXPECT_EQ(above.a, middle.a);
  // Opaque black would give 0 here; colour or transparency raises the sum, and a fully clear pixel
  // gives at least 1.
  EXPECT_GT(above.r + above.g + above.b + (1 - above.a), 0.1f);
}

TEST_F(SimulatedAdNetworkTest, ABannerWithoutFillStaysEmptyAndTriesAgainLater) {
  AdSimulationSettings empty = Simulation();
  empty.fillRate = 0;
  auto network = Started(empty);
  // Creating the banner is enough to start loading; no ShowBanner call is needed for the first
  // answer.
  network->CreateBanner("ban", BannerPosition::BottomCenter);
  RunFor(0.6);
  EXPECT_EQ(Heard("b.failed:ban:" + std::to_string(AdErrorCode::kNoFill)), 1);
  RunFor(SimulatedAdNetwork::kBannerRetrySeconds);
  EXPECT_EQ(Heard("b.failed:ban:" + std::to_string(AdErrorCode::kNoFill)), 2);
  EXPECT_EQ(engine.FindObject("AdBannerCreative", false), nullptr);
}

}  // namespace
}  // namespace dm::test

namespace dm::test {
namespace {

TEST_F(SimulatedAdNetworkTest, BackClosesAnAdOnlyWhenItsCloseButtonIsOffered) {
  auto network = Started(Simulation());
  network->LoadInterstitial("int");
  network->LoadRewardedAd("rw");
  RunFor(0.6);
  heard.clear();
  network->ShowInterstitial("int");
  Step();
  // Back returns true even though the ad stays: the press counts as handled, so it is used up by
  // the ad that covers the game.
  EXPECT_TRUE(BackStack::Back());
  EXPECT_NE(network->CurrentOverlay(), nullptr) << "back closed an interstitial before its delay";
  RunFor(2.1);
  EXPECT_TRUE(BackStack::Back());
  EXPECT_EQ(network->CurrentOverlay(), nullptr);
  // A rewarded ad may be left by back at once, and then pays nothing.
  network->ShowRewardedAd("rw");
  Step();
  EXPECT_TRUE(BackStack::Back());
  // 4 s is longer than the 3 s countdown, so a reward still pending after the close would show up
  // in heard.
  RunFor(4);
  EXPECT_EQ(heard, (std::vector<std::string>{"i.displayed:int", "i.hidden:int", "r.displayed:rw", "r.hidden:rw"}));
}

TEST_F(SimulatedAdNetworkTest, AnAdWhoseViewWasDestroyedCanLoadAgain) {
  auto network = Started(Simulation());
  network->LoadRewardedAd("rw");
  RunFor(0.6);
  network->ShowRewardedAd("rw");
  // The view goes away without Close being called. If the network still counted the ad as showing,
  // the load below could not make it ready again.
  Destroy(engine.FindObject("AdOverlay"));
  Step();
  network->LoadRewardedAd("rw");
  RunFor(0.6);
  EXPECT_TRUE(network->IsRewardedAdReady("rw"));
}

}  // namespace
}  // namespace dm::test

namespace dm::test {
namespace {

TEST_F(SimulatedAdNetworkTest, TappingTheCreativeReportsAClickAndOpensThePromotedGamesPage) {
  OpenedUrls opened;
  auto network = Started(Simulation());
  std::vector<std::string> clicks;
  network->Interstitial.OnAdClickedEvent += [&](const std::string& id, const AdInfo&) { clicks.push_back(id); };
  network->LoadInterstitial("int");
  RunFor(0.6);
  network->ShowInterstitial("int");
  Step();
  Tap(ScreenCenterOf(engine.FindObject("AdPlay")));
  EXPECT_EQ(clicks, std::vector<std::string>{"int"});
  // kGames holds one page, so comparing with the whole list checks both the address and that it
  // was opened once.
  EXPECT_EQ(opened.Urls(), kGames);
  EXPECT_NE(network->CurrentOverlay(), nullptr) << "a click does not close the ad";
}

TEST_F(SimulatedAdNetworkTest, TappingAFilledBannerReportsAClickAndOpensItsPage) {
  OpenedUrls opened;
  auto network = Started(Simulation());
  std::vector<std::string> clicks;
  network->Banner.OnAdClickedEvent += [&](const std::string& id, const AdInfo&) { clicks.push_back(id); };
  network->CreateBanner("ban", BannerPosition::BottomCenter);
  network->ShowBanner("ban");
  Step();
  // Before its ad has loaded the strip is empty: the tap is reported, nothing opens.
  Tap(ScreenCenterOf(engine.FindObject("AdBannerStrip")));
  RunFor(0.6);
  Tap(ScreenCenterOf(engine.FindObject("AdBannerStrip")));
  // Two taps give two clicks but one opened page, as the first tap came before the 0.5 s latency
  // had passed.
  EXPECT_EQ(clicks, (std::vector<std::string>{"ban", "ban"}));
  EXPECT_EQ(opened.Urls(), kGames);
}

}  // namespace
}  // namespace dm::test
