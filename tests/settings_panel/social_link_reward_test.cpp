// The social link and its one-time reward: every tap opens the page before the listeners run; the
// first tap of an installation pays 100 coins and hides the marker, also across a restart on the
// same data directory.
#include <gtest/gtest.h>

#include <memory>

#include "platform/services/sqlite_store.h"
#include "rewards/total_coin_observer.h"
#include "settings_fixture.h"
#include "state/instagram_follow_button_tapped.h"
#include "state/total_coin.h"
#include "support/temp_dir.h"

namespace dm::test {
namespace {

class SocialLinkRewardTest : public SettingsFixture {
 protected:
  // The panel with its reward manager and a wallet; the panel opened.
  SettingsPanel* OpenPanelWithReward(bool withWallet = true) {
    if (withWallet) wallet = Create("Wallet")->AddComponent<TotalCoinObserver>();
    SettingsPanel* panel = MakePanel();
    MakeRewardManager(panel);
    Step();
    panel->Show();
    Step();
    return panel;
  }
  SceneObject* Link(SettingsPanel* panel) { return &panel->InstagramLink()->Owner(); }
  bool MarkerShown(SettingsPanel* panel) { return panel->_firstInstagramLinkTapReward->ActiveInHierarchy(); }

  TotalCoinObserver* wallet = nullptr;
};

TEST_F(SocialLinkRewardTest, EveryTapOpensTheAddressBeforeTheListenersRun) {
  SettingsPanel* panel = MakePanel();
  UrlLink& link = *panel->InstagramLink();
  // The list starts with its one empty entry: running it with no listener of ours is safe.
  EXPECT_EQ(link.OnClickLink.Count(), 1);
  link.OnClick();
  EXPECT_EQ(events, std::vector<std::string>{std::string("open ") + kSocialUrl});
  events.clear();
  link.OnClickLink.Add([this] { events.push_back("listener"); });
  panel->Show();
  Step();
  TapObject(Link(panel));
  TapObject(Link(panel));
  const std::string open = std::string("open ") + kSocialUrl;
  EXPECT_EQ(events, (std::vector<std::string>{open, "listener", open, "listener"}));
}

TEST_F(SocialLinkRewardTest, TheFirstTapPaysOnceAndHidesTheMarker) {
  for (int startingCoins : {0, 250, TotalCoinObserver::MAX_COIN - CoinRewardManager::INSTA_RWD}) {
    SCOPED_TRACE(startingCoins);
    prefs.Store().Clear();
    prefs.Store().SetInt(TotalCoin::KEY, startingCoins);
    events.clear();
    SettingsPanel* panel = OpenPanelWithReward();
    EXPECT_TRUE(MarkerShown(panel));
    std::vector<int> totals;
    for (int tap = 0; tap < 3; ++tap) {
      TapObject(Link(panel));
      totals.push_back(wallet->Coin.Value());
      EXPECT_FALSE(MarkerShown(panel));
      EXPECT_TRUE(InstagramFollowButtonTapped::Value());
    }
    const int paid = startingCoins + CoinRewardManager::INSTA_RWD;
    EXPECT_EQ(totals, (std::vector<int>{paid, paid, paid}));
    EXPECT_EQ(TotalCoin::Value(), paid);
    EXPECT_EQ(events.size(), 3u) << "the page opens on every tap, rewarded or not";
    Destroy(&panel->Owner());
    Destroy(&wallet->Owner());
    for (auto* manager : engine.FindAllActive<CoinRewardManager>()) Destroy(&manager->Owner());
    Step();
  }
}

TEST_F(SocialLinkRewardTest, AnInstallationThatTappedBeforeSeesNoMarkerAndEarnsNothing) {
  prefs.Store().SetInt(TotalCoin::KEY, 40);
  InstagramFollowButtonTapped::SetValue(true);
  SettingsPanel* panel = OpenPanelWithReward();
  EXPECT_FALSE(MarkerShown(panel));
  TapObject(Link(panel));
  EXPECT_EQ(wallet->Coin.Value(), 40);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(SocialLinkRewardTest, ThePaymentHoldsAcrossARestartOnTheSameData) {
  TempDir data;
  // First run: the reward is paid and stored.
  Prefs::SetStore(std::make_shared<SqliteStore>(data.Path()));
  {
    SettingsPanel* panel = OpenPanelWithReward();
    EXPECT_TRUE(MarkerShown(panel));
    TapObject(Link(panel));
    EXPECT_EQ(wallet->Coin.Value(), CoinRewardManager::INSTA_RWD);
    Destroy(&panel->Owner());
    Destroy(&wallet->Owner());
    for (auto* manager : engine.FindAllActive<CoinRewardManager>()) Destroy(&manager->Owner());
    Step();
  }
  // Second run: a new store on the same files and new components.
  Prefs::SetStore(nullptr);
  Prefs::SetStore(std::make_shared<SqliteStore>(data.Path()));
  events.clear();
  SettingsPanel* panel = OpenPanelWithReward();
  EXPECT_EQ(wallet->Coin.Value(), CoinRewardManager::INSTA_RWD);
  EXPECT_FALSE(MarkerShown(panel));
  TapObject(Link(panel));
  TapObject(Link(panel));
  EXPECT_EQ(wallet->Coin.Value(), CoinRewardManager::INSTA_RWD);
  EXPECT_EQ(events.size(), 2u);
  Prefs::SetStore(nullptr);
}

TEST_F(SocialLinkRewardTest, WithoutAWalletTheRewardIsKeptForALaterTap) {
  SettingsPanel* panel = OpenPanelWithReward(false);
  TapObject(Link(panel));
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_TRUE(log.Contains("no coin wallet"));
  EXPECT_FALSE(InstagramFollowButtonTapped::Value());
  EXPECT_TRUE(MarkerShown(panel));
  EXPECT_EQ(events.size(), 1u) << "the page still opens";

  wallet = Create("Wallet")->AddComponent<TotalCoinObserver>();
  Step();
  TapObject(Link(panel));
  EXPECT_EQ(wallet->Coin.Value(), CoinRewardManager::INSTA_RWD);
  EXPECT_TRUE(InstagramFollowButtonTapped::Value());
  EXPECT_FALSE(MarkerShown(panel));
}

TEST_F(SocialLinkRewardTest, AManagerWithoutPanelOrLinkIsLoggedNotFatal) {
  MakeRewardManager(nullptr);
  SettingsPanel* panel = MakePanel();
  panel->_instagramLink.Reset();
  panel->_firstInstagramLinkTapReward->SetActive(false);
  MakeRewardManager(panel);
  Step();
  EXPECT_TRUE(log.Contains("CoinRewardManager has no settings panel"));
  EXPECT_TRUE(log.Contains("has no social link"));
  // The marker still tells the truth about the stored flag.
  EXPECT_TRUE(panel->_firstInstagramLinkTapReward->ActiveSelf());
}

}  // namespace
}  // namespace dm::test
