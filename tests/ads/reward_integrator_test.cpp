// The rewarded flow: one payout per request, paid from a frame routine after the reward event or at
// once without an ad; a newer request cancels an older one; a stray reward pays nobody.
#include <gtest/gtest.h>

#include "ads/ad_fixture.h"

namespace dm::test {
namespace {

class RewardIntegratorTest : public AdFixture {
 protected:
  RewardIntegratorTest() {
    RewardIntegrator::Singleton = nullptr;
    manager = ReadyManager(Units());
    integrator = Create("RewardIntegrator")->AddComponent<RewardIntegrator>();
    Step();  // its Start adds the reward listener
  }
  ~RewardIntegratorTest() override { RewardIntegrator::Singleton = nullptr; }

  // Raises the network's reward event for unit 0, noting whether any payout ran inside it.
  void RaiseReward() {
    insideEvent = true;
    network->Rewarded.OnAdReceivedRewardEvent.Invoke("rw-0", {"Reward", 1}, {});
    insideEvent = false;
  }
  std::function<void()> Payout(int& count) {
    return [this, &count] {
      ++count;
      if (insideEvent) paidInsideEvent = true;
    };
  }

  MediationAdManager* manager = nullptr;
  RewardIntegrator* integrator = nullptr;
  bool insideEvent = false;
  bool paidInsideEvent = false;
};

TEST_F(RewardIntegratorTest, WithoutAReadyAdThePayoutRunsAtOnceAndOnlyOnce) {
  int paid = 0;
  integrator->ShowReward(Payout(paid));
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(network->CountOf("ShowRewardedAd"), 0);
  // The request is finished: a reward that arrives later (another ad, a late event) pays nothing more.
  EXPECT_FALSE(integrator->IsWaiting());
  RaiseReward();
  StepFrames(3);
  EXPECT_EQ(paid, 1);
}

TEST_F(RewardIntegratorTest, AShownAdPaysAfterItsRewardEventFromTheFrameRoutineNeverInsideTheEvent) {
  network->readyRewarded.insert("rw-0");
  int paid = 0;
  integrator->ShowReward(Payout(paid));
  EXPECT_EQ(network->CountOf("ShowRewardedAd", "rw-0"), 1);
  StepFrames(10);
  EXPECT_EQ(paid, 0);
  RaiseReward();
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(log.Contains("RewardedAdReceivedReward"));
  Step();
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(paidInsideEvent);
  // One payout per request, even if the network repeats itself.
  RaiseReward();
  StepFrames(3);
  EXPECT_EQ(paid, 1);
}

TEST_F(RewardIntegratorTest, OfTwoQuickRequestsOnlyTheSecondCanPay) {
  network->readyRewarded.insert("rw-0");
  int first = 0, second = 0;
  integrator->ShowReward(Payout(first));
  Step();
  integrator->ShowReward(Payout(second));
  RaiseReward();
  StepFrames(3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(RewardIntegratorTest, ARewardWithNoRequestWaitingPaysNothingAndIsForgottenByTheNextRequest) {
  RaiseReward();
  EXPECT_TRUE(integrator->Received());
  network->readyRewarded.insert("rw-0");
  int paid = 0;
  integrator->ShowReward(Payout(paid));
  EXPECT_FALSE(integrator->Received());
  StepFrames(5);
  EXPECT_EQ(paid, 0);
  RaiseReward();
  Step();
  EXPECT_EQ(paid, 1);
}

TEST_F(RewardIntegratorTest, ClosingOrFailingBeforeTheRewardPaysNothing) {
  struct Case {
    const char* name;
    std::function<void(FakeAdNetwork&)> end;
  };
  const Case cases[] = {
      {"closed early", [](FakeAdNetwork& n) { n.Rewarded.OnAdHiddenEvent.Invoke("rw-0", {}); }},
      {"failed to display",
       [](FakeAdNetwork& n) { n.Rewarded.OnAdDisplayFailedEvent.Invoke("rw-0", AdErrorCode::kDisplayFailed, {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network->readyRewarded = {"rw-0"};
    int paid = 0;
    integrator->ShowReward(Payout(paid));
    c.end(*network);
    RunFor(2);
    EXPECT_EQ(paid, 0);
  }
}

TEST_F(RewardIntegratorTest, ASecondIntegratorGivesWayToTheFirst) {
  SceneObject* copy = Create("RewardIntegrator2");
  copy->AddComponent<RewardIntegrator>();
  EXPECT_FALSE(copy->IsAlive());
  EXPECT_EQ(RewardIntegrator::SingletonPtr(), integrator);
  EXPECT_TRUE(engine.IsSurvivor(&integrator->Owner()));
}

TEST(RewardIntegratorWithoutManagerTest, PaysAtOnceWhenNoAdManagerRuns) {
  Services::Reset();
  SingletonComponent<MediationAdManager>::ResetForTests();
  RewardIntegrator::Singleton = nullptr;
  ScopedLogCapture log;
  Engine engine;
  engine.SetFixedFrameRate(60);
  auto* integrator = engine.CreateObject("RewardIntegrator")->AddComponent<RewardIntegrator>();
  engine.Step(1.0f / 60);
  int paid = 0;
  integrator->ShowReward([&] { ++paid; });
  EXPECT_EQ(paid, 1);
  RewardIntegrator::Singleton = nullptr;
}

}  // namespace
}  // namespace dm::test
