// The ad manager's contract over a fake network: readiness, the no-ad action, the debug action that
// never runs, the banner's re-show listeners, set-up after the network is ready, and the reload rules.
#include <gtest/gtest.h>

#include <functional>

#include "ads/ad_fixture.h"

namespace dm::test {
namespace {

class AdManagerTest : public AdFixture {};

TEST_F(AdManagerTest, StartingGivesTheKeyAndSetsUpNothingBeforeTheNetworkIsReady) {
  // Making the manager calls nothing on the network yet; the Step below runs its start, which
  // hands over the key and asks for initialization.
  MediationAdManager* manager = MakeManager(Units({"rw-0", "rw-1"}));
  Step();
  EXPECT_EQ(network->sdkKey, kTestSdkKey);
  EXPECT_EQ(network->CountOf("InitializeSdk"), 1);
  EXPECT_TRUE(engine.IsSurvivor(&manager->Owner()));
  EXPECT_FALSE(log.Contains(kTestSdkKey));
  // Counts cannot be negative, so a sum of zero proves that each of the three is zero.
  EXPECT_EQ(network->CountOf("LoadInterstitial") + network->CountOf("LoadRewardedAd") + network->CountOf("CreateBanner"), 0);

  network->FinishInitialization();
  EXPECT_EQ(network->CountOf("LoadInterstitial", "int-0"), 1);
  EXPECT_EQ(network->CountOf("LoadRewardedAd", "rw-0"), 1);
  EXPECT_EQ(network->CountOf("LoadRewardedAd", "rw-1"), 1);
  EXPECT_EQ(network->CountOf("CreateBanner", "ban-0"), 1);
  EXPECT_EQ(network->bannerPosition, BannerPosition::BottomCenter);
  EXPECT_EQ(network->bannerBackground.a, 1.0f);
  // With the alpha of 1 above, this means opaque black. The fake begins with a clear colour, so
  // the alpha check also proves that the manager set the background.
  EXPECT_EQ(network->bannerBackground.r + network->bannerBackground.g + network->bannerBackground.b, 0.0f);
}

TEST_F(AdManagerTest, UnitsWithoutIdsAreNeverSetUp) {
  MakeManager(AdUnits("", std::vector<std::string>{"", "rw-1"}, ""));
  Step();
  network->FinishInitialization();
  EXPECT_EQ(network->CountOf("LoadInterstitial"), 0);
  EXPECT_EQ(network->CountOf("CreateBanner"), 0);
  // Index 0 has no id, so only index 1 loads.
  EXPECT_EQ(network->CountOf("LoadRewardedAd"), 1);
  // Together with the total of 1 above, this shows that the empty id at index 0 is skipped without
  // stopping the loop or hiding the ids behind it.
  EXPECT_EQ(network->CountOf("LoadRewardedAd", "rw-1"), 1);
}

// How one show request ends: which of the caller's actions ran and what reached the network.
struct ShowCase {
  const char* name;
  AdUnits units;
  bool interstitialReady;
  bool rewardedReady;
  int rewardIndex;
  // The no-ad action is expected to run inside the show call itself, since the loops check it
  // without stepping a frame.
  bool expectNoAdAction;
  bool expectShowCall;
};

TEST_F(AdManagerTest, ShowRunsTheNoAdActionExactlyWhenNothingCanShowAndNeverTheDebugAction) {
  // The "no id" row also marks its empty id as ready, so the network would answer yes if asked.
  // The no-ad action there can come only from the manager's own check of the id.
  const ShowCase interstitialCases[] = {
      {"no id", AdUnits("", {}, ""), true, false, 0, true, false},
      {"not loaded", Units(), false, false, 0, true, false},
      {"loaded", Units(), true, false, 0, false, true},
  };
  for (const ShowCase& c : interstitialCases) {
    SCOPED_TRACE(c.name);
    network->readyInterstitials.clear();
    if (c.interstitialReady) network->readyInterstitials.insert(c.units.Interstitial());
    MediationAdManager* manager = MakeManager(c.units);
    // One fake network serves all rows and its records add up, so each row compares against counts
    // taken just before its own request.
    const int questionsBefore = network->readinessQuestions;
    const int showsBefore = network->CountOf("ShowInterstitial");
    int noAd = 0, debug = 0;
    manager->ShowInterstitial([&] { ++noAd; }, [&] { ++debug; });
    EXPECT_EQ(noAd, c.expectNoAdAction ? 1 : 0);
    EXPECT_EQ(debug, 0);
    EXPECT_EQ(network->CountOf("ShowInterstitial") - showsBefore, c.expectShowCall ? 1 : 0);
    // The flag follows the show request, not a displayed event: the fake only records the call and
    // raises nothing by itself.
    EXPECT_EQ(manager->IsShowingVideoAd(), c.expectShowCall);
    // Without an id the network is not even asked.
    if (!c.units.HasInterstitial()) {
      EXPECT_EQ(network->readinessQuestions, questionsBefore);
    }
    // Every row needs its own manager. The old one is destroyed, a frame is run and the singleton
    // is cleared, so that the next row does not meet the previous manager.
    Destroy(&manager->Owner());
    Step();
    SingletonComponent<MediationAdManager>::ResetForTests();
  }
}

// In the rows with index 5 and -1, "rw-0" is loaded and could show, yet the request must still end
// in the no-ad action: a bad index is never replaced by another unit.
TEST_F(AdManagerTest, ShowRewardRunsTheNoAdActionForUnreadyAdsAndIndicesWithoutAnId) {
  const ShowCase cases[] = {
      {"index 0 loaded", Units(), false, true, 0, false, true},
      {"index 0 not loaded", Units(), false, false, 0, true, false},
      {"index 5 with one id", Units(), false, true, 5, true, false},
      {"index -1", Units(), false, true, -1, true, false},
      {"empty list", Units({}), false, true, 0, true, false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    network->readyRewarded.clear();
    if (c.rewardedReady) network->readyRewarded.insert("rw-0");
    MediationAdManager* manager = MakeManager(c.units);
    const int showsBefore = network->CountOf("ShowRewardedAd");
    int noAd = 0, debug = 0;
    manager->ShowReward([&] { ++noAd; }, [&] { ++debug; }, c.rewardIndex);
    EXPECT_EQ(noAd, c.expectNoAdAction ? 1 : 0);
    EXPECT_EQ(debug, 0);
    EXPECT_EQ(network->CountOf("ShowRewardedAd") - showsBefore, c.expectShowCall ? 1 : 0);
    EXPECT_EQ(manager->IsShowingVideoAd(), c.expectShowCall);
    Destroy(&manager->Owner());
    Step();
    SingletonComponent<MediationAdManager>::ResetForTests();
  }
}

TEST_F(AdManagerTest, TheDebugActionNeverRunsWhenAShownAdEndsEitherWay) {
  MediationAdManager* manager = ReadyManager(Units());
  network->readyInterstitials.insert("int-0");
  network->readyRewarded.insert("rw-0");
  int debug = 0;
  manager->ShowInterstitial([] {}, [&] { ++debug; });
  network->Interstitial.OnAdDisplayFailedEvent.Invoke("int-0", AdErrorCode::kDisplayFailed, {});
  // The fake leaves "int-0" in its ready set after a show, so a second request goes through
  // without loading again. The first ad ended by failing to display, this one ends by being
  // closed.
  manager->ShowInterstitial([] {}, [&] { ++debug; });
  network->Interstitial.OnAdHiddenEvent.Invoke("int-0", {});
  manager->ShowReward([] {}, [&] { ++debug; }, 0);
  network->Rewarded.OnAdReceivedRewardEvent.Invoke("rw-0", {"Reward", 1}, {});
  network->Rewarded.OnAdHiddenEvent.Invoke("rw-0", {});
  // Rewarded endings lead to work on a later frame, so a few frames are run before the debug count
  // is judged.
  StepFrames(5);
  EXPECT_EQ(debug, 0);
}

TEST_F(AdManagerTest, EachShowBannerAddsOneMoreReShowOnEveryBannerLoad) {
  MediationAdManager* manager = ReadyManager(Units());
  manager->ShowBanner();
  manager->ShowBanner();
  EXPECT_EQ(network->CountOf("ShowBanner", "ban-0"), 2);
  network->Banner.OnAdLoadedEvent.Invoke("ban-0", {});
  // Two direct shows made 2 calls and added two listeners; one load then runs both, giving 2 + 2 =
  // 4.
  EXPECT_EQ(network->CountOf("ShowBanner", "ban-0"), 4);
  manager->ShowBanner();
  network->Banner.OnAdLoadedEvent.Invoke("ban-0", {});
  // The third request adds one direct show and a third listener, so this load shows the banner
  // three times: 4 + 1 + 3 = 8.
  EXPECT_EQ(network->CountOf("ShowBanner", "ban-0"), 4 + 1 + 3);
}

TEST_F(AdManagerTest, ShowBannerWithoutABannerIdShowsNothing) {
  MediationAdManager* manager = ReadyManager(AdUnits("int-0", std::vector<std::string>{"rw-0"}, ""));
  manager->ShowBanner();
  // The event carries the same empty id as the manager's banner, so a listener that only compared
  // ids would match it. The count of 0 shows that no show call follows even then.
  network->Banner.OnAdLoadedEvent.Invoke("", {});
  EXPECT_EQ(network->CountOf("ShowBanner"), 0);
}

TEST_F(AdManagerTest, AnInterstitialThatFailsToDisplayLetsTheCallerGoOnWithoutTheDismissedListeners) {
  MediationAdManager* manager = ReadyManager(Units());
  int dismissed = 0, failed = 0, goneOn = 0;
  manager->AddOnInterstitialDismissedEventListener([&](const std::string&, const AdEventValue&) { ++dismissed; });
  manager->AddOnInterstitialFailedToDisplayEventListener([&](const std::string&, const AdEventValue& v) {
    // The event value is a variant, and for a display failure it holds the error code as an int;
    // std::get would throw if it held another type.
    EXPECT_EQ(std::get<int>(v), AdErrorCode::kDisplayFailed);
    ++failed;
  });
  network->readyInterstitials.insert("int-0");
  // Both actions raise the same counter, so the value of 1 after the failure means that exactly
  // one ran. The manager keeps the no-ad action past this call, because the ad may still fail to
  // display.
  manager->ShowInterstitial([&] { ++goneOn; }, [&] { ++goneOn; });
  EXPECT_EQ(goneOn, 0);
  network->Interstitial.OnAdDisplayFailedEvent.Invoke("int-0", AdErrorCode::kDisplayFailed, {});
  EXPECT_EQ(goneOn, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(manager->IsShowingVideoAd());

  // A closed one runs the dismissed listeners and not the no-ad action.
  manager->ShowInterstitial([&] { ++goneOn; }, [] {});
  network->Interstitial.OnAdHiddenEvent.Invoke("int-0", {});
  // Closing the ad has already ended the request, so a late failure event finds no action to run
  // and goneOn stays at 1 from the first ad.
  network->Interstitial.OnAdDisplayFailedEvent.Invoke("int-0", AdErrorCode::kDisplayFailed, {});
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(goneOn, 1);
}

// Reload rules: the event, the load call it leads to, and after how long (seconds; 0 = at once,
// one frame = on the next frame, negative = never).
struct ReloadCase {
  const char* name;
  // The manager is passed along with the network because the display, close and reward rows must
  // first request a show before they raise the event.
  std::function<void(MediationAdManager&, FakeAdNetwork&)> raise;
  const char* load;
  const char* adUnitId;
  double delay;
  // What IsShowingVideoAd() must answer right after the event, before another frame runs.
  bool flagAfter;
};

constexpr double kOneFrame = 1.0 / 60.0;

TEST_F(AdManagerTest, FailedAndFinishedAdsLoadAgainAsTheReloadTableSays) {
  // Interstitials reload inside the event that ends them, while rewarded ads wait for the next
  // frame. Both retry a failed load after 3 seconds. A reward alone clears the showing flag but
  // loads nothing; the reload belongs to the close event, which that row never raises.
  const ReloadCase cases[] = {
      {"interstitial failed to load",
       [](MediationAdManager&, FakeAdNetwork& n) { n.Interstitial.OnAdLoadFailedEvent.Invoke("int-0", AdErrorCode::kNoFill); },
       "LoadInterstitial", "int-0", 3.0, false},
      {"interstitial failed to display",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowInterstitial([] {}, [] {});
         n.Interstitial.OnAdDisplayFailedEvent.Invoke("int-0", AdErrorCode::kDisplayFailed, {});
       },
       "LoadInterstitial", "int-0", 0.0, false},
      {"interstitial dismissed",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowInterstitial([] {}, [] {});
         n.Interstitial.OnAdHiddenEvent.Invoke("int-0", {});
       },
       "LoadInterstitial", "int-0", 0.0, false},
      {"rewarded failed to load",
       [](MediationAdManager&, FakeAdNetwork& n) { n.Rewarded.OnAdLoadFailedEvent.Invoke("rw-1", AdErrorCode::kNoFill); },
       "LoadRewardedAd", "rw-1", 3.0, false},
      {"rewarded failed to display",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowReward([] {}, [] {}, 1);
         n.Rewarded.OnAdDisplayFailedEvent.Invoke("rw-1", AdErrorCode::kDisplayFailed, {});
       },
       "LoadRewardedAd", "rw-1", kOneFrame, false},
      {"rewarded dismissed",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowReward([] {}, [] {}, 1);
         n.Rewarded.OnAdHiddenEvent.Invoke("rw-1", {});
       },
       "LoadRewardedAd", "rw-1", kOneFrame, false},
      {"rewarded paid",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowReward([] {}, [] {}, 1);
         n.Rewarded.OnAdReceivedRewardEvent.Invoke("rw-1", {"Reward", 1}, {});
       },
       "LoadRewardedAd", "rw-1", -1, false},
      {"rewarded displayed",
       [](MediationAdManager& m, FakeAdNetwork& n) {
         m.ShowReward([] {}, [] {}, 1);
         n.Rewarded.OnAdDisplayedEvent.Invoke("rw-1", {});
       },
       "LoadRewardedAd", "rw-1", -1, true},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MediationAdManager* manager = ReadyManager(Units({"rw-0", "rw-1"}));
    network->readyInterstitials = {"int-0"};
    network->readyRewarded = {"rw-0", "rw-1"};
    // Taken after ReadyManager, whose set-up already loads every unit once, so only the reload can
    // raise the count.
    const int before = network->CountOf(c.load, c.adUnitId);
    const double raisedAt = engine.Time();
    c.raise(*manager, *network);
    EXPECT_EQ(manager->IsShowingVideoAd(), c.flagAfter);
    // No frame has run since the event, so a count that is already higher means the load was made
    // inside it. The value -1 stands for not seen yet.
    double seenAfter = network->CountOf(c.load, c.adUnitId) > before ? 0.0 : -1.0;
    // Five seconds outlast the longest expected delay of 3, and a row that expects no reload has
    // to run through the whole window.
    while (seenAfter < 0 && engine.Time() - raisedAt < 5.0) {
      Step();
      if (network->CountOf(c.load, c.adUnitId) > before) seenAfter = engine.Time() - raisedAt;
    }
    if (c.delay < 0) {
      EXPECT_LT(seenAfter, 0) << "reloaded after " << seenAfter << " s";
    } else {
      // The tolerance is far below one frame, about 0.0167 s, so a reload that comes a single
      // frame early or late fails.
      EXPECT_NEAR(seenAfter, c.delay, 1e-6);
      // Exactly one reload per event.
      EXPECT_EQ(network->CountOf(c.load, c.adUnitId), before + 1);
    }
    Destroy(&manager->Owner());
    Step();
    SingletonComponent<MediationAdManager>::ResetForTests();
  }
}

TEST_F(AdManagerTest, LoadFailuresRetryEveryThreeSecondsWithoutALimit) {
  ReadyManager(Units());
  const int first = network->CountOf("LoadRewardedAd", "rw-0");
  for (int attempt = 1; attempt <= 4; ++attempt) {
    // The fake never answers a load, so each failure is raised by hand. One retry follows each:
    // after the fourth round the count is first + 4.
    network->Rewarded.OnAdLoadFailedEvent.Invoke("rw-0", AdErrorCode::kNoFill);
    // The extra frame carries the run past the 3 second mark even if the added frame times round
    // slightly short.
    RunFor(3.0 + kOneFrame);
    EXPECT_EQ(network->CountOf("LoadRewardedAd", "rw-0"), first + attempt);
  }
}

TEST_F(AdManagerTest, HandlersOfADestroyedManagerDoNothing) {
  MediationAdManager* manager = ReadyManager(Units());
  Destroy(&manager->Owner());
  Step();
  // The total covers calls of every kind, so any load or show from a leftover handler would change
  // it.
  const size_t calls = network->calls.size();
  network->Interstitial.OnAdLoadFailedEvent.Invoke("int-0", AdErrorCode::kNoFill);
  network->Rewarded.OnAdHiddenEvent.Invoke("rw-0", {});
  network->Banner.OnAdLoadedEvent.Invoke("ban-0", {});
  // Longer than the 3 second retry delay, so a reload still scheduled by the failed load would
  // show up.
  RunFor(4);
  EXPECT_EQ(network->calls.size(), calls);
  // A handler that threw before reaching the network would leave the call count unchanged, so the
  // log is searched as well.
  EXPECT_FALSE(log.Contains("exception"));
}

}  // namespace
}  // namespace dm::test
