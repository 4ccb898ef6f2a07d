// The indexed rewarded listeners (an event reaches a listener only when its id sits at the
// listener's index) and the banner adders that keep nothing.
#include <gtest/gtest.h>

#include <functional>

#include "ads/ad_fixture.h"

namespace dm::test {
namespace {

// Checks which listeners the ad manager calls when the fake network raises an event. A test builds
// a manager over a list of rewarded ids, registers lambdas through the manager's adders, invokes
// the network's events by hand and looks at what the lambdas recorded in locals. The rewarded
// adders also take a position in that list, and the first test walks them through the kKinds
// table. The other tests cover logging, the showing flag, the banner adders and listeners
// registered early.
class RewardedListenersTest : public AdFixture {};

// One of the seven rewarded kinds: how to add its listener and how to raise its event for an id.
struct Kind {
  // Shown in the trace of a failing case, and also compared in the first test to pick the reward
  // branch, so the text "received reward" must match there.
  const char* name;
  void (MediationAdManager::*add)(AdEventListener, int);
  std::function<void(FakeAdNetwork&, const std::string&)> raise;
};

const Kind kKinds[] = {
    {"loaded", &MediationAdManager::AddOnRewardedAdLoadedEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdLoadedEvent.Invoke(id, {}); }},
    {"load failed", &MediationAdManager::AddOnRewardedAdFailedEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdLoadFailedEvent.Invoke(id, AdErrorCode::kNoFill); }},
    {"failed to display", &MediationAdManager::AddOnRewardedAdFailedToDisplayEventListener,
     [](FakeAdNetwork& n, const std::string& id) {
       n.Rewarded.OnAdDisplayFailedEvent.Invoke(id, AdErrorCode::kDisplayFailed, {});
     }},
    {"displayed", &MediationAdManager::AddOnRewardedAdDisplayedEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdDisplayedEvent.Invoke(id, {}); }},
    {"clicked", &MediationAdManager::AddOnRewardedAdClickedEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdClickedEvent.Invoke(id, {}); }},
    {"dismissed", &MediationAdManager::AddOnRewardedAdDismissedEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdHiddenEvent.Invoke(id, {}); }},
    {"received reward", &MediationAdManager::AddOnRewardedAdReceivedRewardEventListener,
     [](FakeAdNetwork& n, const std::string& id) { n.Rewarded.OnAdReceivedRewardEvent.Invoke(id, {"Gem", 3}, {}); }},
};

struct Heard {
  int index = -1;  // which listener
  std::string adUnitId;
  AdEventValue value;
};

// Three listeners sit at 0, 1 and 2 over the ids solo, dup, dup. Raising "dup" must reach listener
// 1 alone: listener 2 also has "dup" at its position, but the lookup stops at the first match.
TEST_F(RewardedListenersTest, AnEventReachesOnlyTheListenersOfTheFirstPositionOfItsId) {
  // "dup" sits at positions 1 and 2; "solo" at 0; "absent" nowhere.
  struct Case {
    const char* id;
    int expectedIndex;  // -1: nobody
  };
  const Case cases[] = {{"solo", 0}, {"dup", 1}, {"absent", -1}};
  for (const Kind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " / " + c.id);
      // Seven kinds times three ids make 21 rounds, each with its own manager, so listeners of an
      // earlier round cannot add to heard.
      MediationAdManager* manager = ReadyManager(Units({"solo", "dup", "dup"}));
      std::vector<Heard> heard;
      for (int index = 0; index < 3; ++index) {
        (manager->*kind.add)([&heard, index](const std::string& id, const AdEventValue& v) {
          heard.push_back({index, id, v});
        }, index);
      }
      kind.raise(*network, c.id);
      if (c.expectedIndex < 0) {
        EXPECT_TRUE(heard.empty());
      } else {
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].index, c.expectedIndex);
        EXPECT_EQ(heard[0].adUnitId, c.id);
        // The reward listener gets the reward record; every other kind its own index.
        if (std::string(kind.name) == "received reward") {
          // std::get throws if the value holds another alternative, so this checks the kind of
          // value as well as its contents.
          EXPECT_EQ(std::get<AdReward>(heard[0].value), (AdReward{"Gem", 3}));
        } else {
          EXPECT_EQ(std::get<int>(heard[0].value), c.expectedIndex);
        }
      }
      // Destroy, a frame and the singleton reset come in this order at the end of each round, so
      // the next ReadyManager does not meet the old instance.
      Destroy(&manager->Owner());
      Step();
      SingletonComponent<MediationAdManager>::ResetForTests();
    }
  }
}

TEST_F(RewardedListenersTest, EveryRewardListenerLogsTheIdBeforeItsTest) {
  MediationAdManager* manager = ReadyManager(Units({"rw-0", "rw-1"}));
  int reached = 0;
  // Index 7 lies beyond the two ids, yet its listener must log too; three listeners give three
  // lines for one event.
  for (int index : {0, 1, 7}) {
    manager->AddOnRewardedAdReceivedRewardEventListener([&](const std::string&, const AdEventValue&) { ++reached; },
                                                        index);
  }
  network->Rewarded.OnAdReceivedRewardEvent.Invoke("stranger", {"Reward", 1}, {});
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(log.Count("adUnitId: stranger"), 3);
}

TEST_F(RewardedListenersTest, APaidRewardClearsTheFlagLogsAndReachesEveryIndexZeroListener) {
  MediationAdManager* manager = ReadyManager(Units({"rw-0"}));
  network->readyRewarded.insert("rw-0");
  int reached = 0;
  for (int i = 0; i < 2; ++i) {
    manager->AddOnRewardedAdReceivedRewardEventListener([&](const std::string&, const AdEventValue&) { ++reached; }, 0);
  }
  manager->ShowReward([] {}, [] {}, 0);
  ASSERT_TRUE(manager->IsShowingVideoAd());
  network->Rewarded.OnAdReceivedRewardEvent.Invoke("rw-0", {"Reward", 1}, {});
  EXPECT_FALSE(manager->IsShowingVideoAd());
  // One event gives one log line although two listeners are registered, so this line is written
  // per event while the calls are made per listener.
  EXPECT_EQ(log.Count("OnRewardedAdReceivedRewardEvent"), 1);
  EXPECT_EQ(reached, 2);
}

TEST_F(RewardedListenersTest, TheBannerFailedOpenedAndClosedAddersNeverCallTheirListeners) {
  MediationAdManager* manager = ReadyManager(Units());
  int silent = 0, loaded = 0;
  manager->AddOnBannerAdFailedToLoadEventListener([&](const std::string&, const AdEventValue&) { ++silent; });
  manager->AddOnBannerAdOpenedEventListener([&](const std::string&, const AdEventValue&) { ++silent; });
  manager->AddOnBannerAdClosedEventListener([&](const std::string&, const AdEventValue&) { ++silent; });
  manager->AddOnBannerAdLoadedEventListener([&](const std::string& id, const AdEventValue&) {
    EXPECT_EQ(id, "ban-0");
    ++loaded;
  });
  network->Banner.OnAdLoadFailedEvent.Invoke("ban-0", AdErrorCode::kNoFill);
  network->Banner.OnAdClickedEvent.Invoke("ban-0", {});
  // The control: the loaded adder does keep its listener, so silent staying at 0 is not due to a
  // network that reaches nobody.
  network->Banner.OnAdLoadedEvent.Invoke("ban-0", {});
  EXPECT_EQ(silent, 0);
  EXPECT_EQ(loaded, 1);
}

TEST_F(RewardedListenersTest, ListenersAddedBeforeTheNetworkIsReadyStayForTheRun) {
  MediationAdManager* manager = MakeManager(Units());
  int heard = 0;
  manager->AddOnRewardedAdLoadedEventListener([&](const std::string&, const AdEventValue&) { ++heard; }, 0);
  manager->AddOnInterstitialDismissedEventListener([&](const std::string&, const AdEventValue&) { ++heard; });
  Step();
  network->FinishInitialization();
  for (int i = 0; i < 3; ++i) {
    network->Rewarded.OnAdLoadedEvent.Invoke("rw-0", {});
    network->Interstitial.OnAdHiddenEvent.Invoke("int-0", {});
  }
  // Three rounds of two events each give 6; listeners dropped after their first call would leave
  // 2, and ones lost during initialisation 0.
  EXPECT_EQ(heard, 6);
}

}  // namespace
}  // namespace dm::test
