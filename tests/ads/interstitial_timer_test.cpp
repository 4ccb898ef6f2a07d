// Interstitial pacing: strictly more than the remote interval since the timer started.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/ad_fixture.h"
#include "config/remote_config_data_store.h"

namespace dm::test {
namespace {

class InterstitialTimerTest : public AdFixture {
 protected:
  // A config store that holds its values as set here: it never starts, so it never fetches.
  RemoteConfigDataStore* QuietStore() {
    auto* store = Create("RemoteConfig")->AddComponent<RemoteConfigDataStore>();
    store->SetEnabled(false);
    return store;
  }
  // Steps to the frame whose game time is `seconds` (headless time is exact: frame / 60).
  void StepTo(double seconds) {
    while (engine.Time() + 1e-9 < seconds) Step();
    ASSERT_DOUBLE_EQ(engine.Time(), seconds);
  }
};

TEST_F(InterstitialTimerTest, CanShowIsFalseAtExactlyTheIntervalAndTrueOneFrameLater) {
  SingletonComponent<RemoteConfigDataStore>::ResetForTests();
  RemoteConfigDataStore* store = QuietStore();
  auto* timer = Create("InterstitialTimer")->AddComponent<InterstitialTimer>();
  for (float interval : {30.0f, 10.0f, 2.5f}) {
    SCOPED_TRACE(interval);
    store->InterstitialInterval.Value = interval;
    const double start = std::ceil(engine.Time() + 1);
    StepTo(start);
    timer->StartTimer();
    EXPECT_FALSE(timer->CanShow());
    StepTo(start + interval - 1.0);
    EXPECT_FALSE(timer->CanShow());
    StepTo(start + interval);
    EXPECT_FALSE(timer->CanShow());
    Step();
    EXPECT_TRUE(timer->CanShow());
  }
}

TEST_F(InterstitialTimerTest, TheIntervalIsReadAtTheMomentOfAsking) {
  SingletonComponent<RemoteConfigDataStore>::ResetForTests();
  RemoteConfigDataStore* store = QuietStore();
  auto* timer = Create("InterstitialTimer")->AddComponent<InterstitialTimer>();
  timer->StartTimer();
  RunFor(12);
  EXPECT_FALSE(timer->CanShow());  // the built-in 30 s
  store->InterstitialInterval.Value = 10;
  EXPECT_TRUE(timer->CanShow());
}

TEST_F(InterstitialTimerTest, WithoutAStartTheIntervalCountsFromTheBeginningOfTheRun) {
  SingletonComponent<RemoteConfigDataStore>::ResetForTests();
  auto* timer = Create("InterstitialTimer")->AddComponent<InterstitialTimer>();
  RunFor(29);
  EXPECT_FALSE(timer->CanShow());
  RunFor(1.1);
  EXPECT_TRUE(timer->CanShow());
}

}  // namespace
}  // namespace dm::test
