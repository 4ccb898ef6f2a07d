// The wallet: its start from the store, the write-back at creation, a write on every change, one
// live instance that survives scene loads.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "coin_fixture.h"

namespace dm::test {
namespace {

// Checks that the wallet and the store agree from the wallet's creation on, and which side counts
// when they differ. The tests put a total into the in-memory store before a wallet is made, since
// that is when the wallet reads it, then change Coin and compare the stored value and the number
// of writes. The scene test loads the same scene twice to show that the first wallet stays and
// keeps its total.
class TotalCoinObserverTest : public CoinFixture {};

TEST_F(TotalCoinObserverTest, CreationReadsTheStoreAndWritesTheTotalBack) {
  struct Case {
    std::optional<int> stored;
    int expected;
    bool warns;
  };
  // The accepted range is 0 to MAX_COIN with both ends included. A value outside it becomes 0 with
  // a warning rather than being cut to the nearest end: -5 and MAX_COIN + 1 both give 0. A missing
  // value also gives 0, but without a warning.
  const Case cases[] = {
      {std::nullopt, 0, false},
      {0, 0, false},
      {40, 40, false},
      {TotalCoinObserver::MAX_COIN, TotalCoinObserver::MAX_COIN, false},
      {-5, 0, true},
      {TotalCoinObserver::MAX_COIN + 1, 0, true},
      {INT_MAX, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("nothing stored"));
    prefs.Store().Clear();
    if (c.stored) prefs.Store().SetInt(TotalCoin::KEY, *c.stored);
    const int writesBefore = prefs.Store().WriteCount();
    const size_t warningsBefore = log.Sink().Lines().size();
    SceneObject* holder = Create("Wallet");
    auto* wallet = holder->AddComponent<TotalCoinObserver>();
    EXPECT_EQ(TotalCoinObserver::SingletonPtr(), wallet);
    EXPECT_EQ(wallet->Coin.Value(), c.expected);
    ASSERT_TRUE(prefs.Store().HasKey(TotalCoin::KEY));
    EXPECT_EQ(prefs.Store().GetInt(TotalCoin::KEY, -1), c.expected);
    EXPECT_EQ(prefs.Store().WriteCount(), writesBefore + 1);  // the write-back, also of an unchanged total
    EXPECT_EQ(log.Sink().Lines().size() > warningsBefore, c.warns);
    if (c.warns) {
      EXPECT_TRUE(log.Contains("\"TotalCoin\""));
    }
    Destroy(holder);
    Step();
    // Clears the static instance, so that the next case's wallet starts as the first one and not
    // as a later copy.
    TotalCoinObserver::Singleton.Reset();
  }
}

TEST_F(TotalCoinObserverTest, EveryChangeIsStoredAtOnce) {
  prefs.Store().SetInt(TotalCoin::KEY, 40);
  TotalCoinObserver& wallet = MakeWallet();
  for (int total : {50, 150, 50, 0, 7}) {
    const int writesBefore = prefs.Store().WriteCount();
    wallet.Coin.SetValue(total);
    EXPECT_EQ(prefs.Store().GetInt(TotalCoin::KEY, -1), total);
    // One write for each change, so a repeated or missing write shows up even when the stored
    // value is right.
    EXPECT_EQ(prefs.Store().WriteCount(), writesBefore + 1) << total;
  }
  const int writesBefore = prefs.Store().WriteCount();
  wallet.Coin.SetValue(7);  // not a change
  EXPECT_EQ(prefs.Store().WriteCount(), writesBefore);
}

TEST_F(TotalCoinObserverTest, OnChangedCoinGivesTheCurrentTotalThenEachChange) {
  prefs.Store().SetInt(TotalCoin::KEY, 12);
  TotalCoinObserver& wallet = MakeWallet();
  std::vector<int> seen;
  Subscription s = wallet.OnChangedCoin().Subscribe([&](const int& v) { seen.push_back(v); });
  wallet.Coin.SetValue(22);
  wallet.Coin.SetValue(22);
  wallet.Coin.SetValue(2);
  // The 12 arrives at the moment of subscribing, and the second 22 is no change and is not passed
  // on.
  EXPECT_EQ(seen, (std::vector<int>{12, 22, 2}));
}

TEST_F(TotalCoinObserverTest, OneWalletLivesAcrossSceneLoadsAndALaterCopyRemovesItself) {
  prefs.Store().SetInt(TotalCoin::KEY, 5);
  engine.RegisterScene("Game", [](Engine& e) { e.CreateObject("Wallet")->AddComponent<TotalCoinObserver>(); });
  engine.LoadScene("Game");
  Step();
  TotalCoinObserver* first = TotalCoinObserver::SingletonPtr();
  ASSERT_NE(first, nullptr);
  first->Coin.SetValue(77);
  // Another writer changes the store behind the wallet's back: the live wallet's total is what counts.
  prefs.Store().SetInt(TotalCoin::KEY, 3);
  engine.LoadScene("Game");
  Step();
  EXPECT_EQ(TotalCoinObserver::SingletonPtr(), first);
  EXPECT_EQ(engine.FindAllActive<TotalCoinObserver>().size(), 1u);
  EXPECT_EQ(first->Coin.Value(), 77);
  // A further change overwrites the foreign 3 with 78, which shows that the surviving wallet still
  // writes to the store after the second load.
  first->Coin.SetValue(78);
  EXPECT_EQ(prefs.Store().GetInt(TotalCoin::KEY, -1), 78);
}

}  // namespace
}  // namespace dm::test
