// The diamond payout: the totals of each landing, their timetable, the end event, the reuse of
// the diamonds, the haptics, and coins that change elsewhere during the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "coin_fixture.h"
#include "state/vibration_active.h"

namespace dm::test {
namespace {

// Plays the ten-diamond coin payout on an engine that the tests step by hand, then compares what
// was recorded with the expected order and times. SetUpWorld builds the wallet, haptics and
// animator and attaches the recorders; PlayAnimation starts a flight, and Step or RunFor moves
// game time on. A landing that changes the wallet's total shows up in totals, storedAtChange,
// changeTimes and events, and the end event in events and endTimes. Tests that loop over cases
// clear the records they check before each flight. The last test calls the static LandingTarget
// directly, with no world.
constexpr double kFrame = 1.0 / 60.0;

class DiamondAnimatorTest : public CoinFixture {
 protected:
  // The stored total has to be set before MakeWallet, because the wallet takes its total from the
  // store when it is created. Tests call this first: until then wallet and animator are null.
  void SetUpWorld(int storedTotal) {
    prefs.Store().SetInt(TotalCoin::KEY, storedTotal);
    wallet = &MakeWallet();
    MakeTaptic();
    animator = &MakeAnimator();
    RecordTotals(*wallet);
    RecordAnimEnd(*animator);
    Step();
  }
  // Builds the events of a payout in the recorder's wording, both ends included: CountUp(6, 8)
  // gives "coin 6", "coin 7", "coin 8". A from above to gives an empty list.
  std::vector<std::string> CountUp(int from, int to) {
    std::vector<std::string> out;
    for (int v = from; v <= to; ++v) out.push_back("coin " + std::to_string(v));
    return out;
  }

  TotalCoinObserver* wallet = nullptr;
  // Not owned and not reset: once a test destroys the animator's owner, this pointer must not be
  // used again.
  DiamondAnimator* animator = nullptr;
};

TEST_F(DiamondAnimatorTest, TenCoinsCountUpOneByOneAndTheEndComesAfterTheTenth) {
  SetUpWorld(0);
  // The last start lies above 2^24 = 16,777,216, where a float can no longer hold each whole
  // number. Steps of one from 20,000,001 therefore come out right only if the totals are not
  // worked out in float.
  for (int c : {0, 40, 12'345, 20'000'001}) {
    SCOPED_TRACE(c);
    wallet->Coin.SetValue(c);
    endTimes.clear();
    events.clear();
    totals.clear();
    storedAtChange.clear();
    changeTimes.clear();

    const double calledAt = engine.Time();
    animator->PlayAnimation(c, c + 10);
    RunFor(2.0);

    std::vector<std::string> expected = CountUp(c + 1, c + 10);
    expected.push_back("end");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(storedAtChange, totals);  // each intermediate total is in the store as it is shown
    // An assertion rather than an expectation, because the loop below indexes ten entries.
    ASSERT_EQ(changeTimes.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      // Called between frames, the sequences start with the next frame, and game time is a frame's
      // start: a landing is seen within two frames after its time.
      const double landsAt = calledAt + 1.15 + 0.04 * i;
      // The first landing is due 1.15 s after the call and the tenth at 1.15 + 0.04 * 9 = 1.51 s,
      // well inside the 2 s run. The small 1e-6 absorbs rounding in the summed frame times.
      EXPECT_GE(changeTimes[static_cast<size_t>(i)], landsAt - kFrame - 1e-6) << i;
      EXPECT_LE(changeTimes[static_cast<size_t>(i)], landsAt + 2 * kFrame + 1e-6) << i;
    }
    ASSERT_EQ(endTimes.size(), 1u);
    // The end event shares the game time of the tenth landing; it does not wait for a later frame.
    EXPECT_DOUBLE_EQ(endTimes[0], changeTimes.back());
  }
}

TEST_F(DiamondAnimatorTest, EqualCountsStillFlyAllTenAndEnd) {
  SetUpWorld(30);
  const int writesBefore = prefs.Store().WriteCount();
  animator->PlayAnimation(30, 30);
  // At 0.2 s no diamond has landed yet, as the first landing is due at 1.15 s, so all ten must
  // still be visible.
  RunFor(0.2);
  for (const Ref<SceneObject>& diamond : animator->Diamonds) {
    ASSERT_TRUE(diamond);
    EXPECT_TRUE(diamond->ActiveSelf());
  }
  RunFor(1.8);
  EXPECT_EQ(events, (std::vector<std::string>{"end"}));
  EXPECT_EQ(wallet->Coin.Value(), 30);
  // Setting the total to the value it already has is no change, so ten landings write nothing to
  // the store, yet they still give ten impacts.
  EXPECT_EQ(prefs.Store().WriteCount(), writesBefore);
  EXPECT_EQ(impacts, 10);
  for (const Ref<SceneObject>& diamond : animator->Diamonds) EXPECT_FALSE(diamond->ActiveSelf());
}

TEST_F(DiamondAnimatorTest, CoinsChangedDuringTheFlightAreKept) {
  // A 100-coin reward, and a room item bought, while the diamonds fly.
  struct Case {
    int start;
    int change;
    int afterLanding;  // the change comes after this many landings
  };
  // For {40, +100, 3} the totals run 41, 42, 43, then 143 from outside, then 144 up to 150. An
  // animator that wrote totals fixed at the call would go back to 44 and lose the 100 coins.
  const Case cases[] = {{40, +100, 3}, {40, +100, 0}, {40, +100, 9}, {240, -200, 5}, {240, -100, 1}};
  SetUpWorld(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.change) + " after " +
                 std::to_string(c.afterLanding));
    wallet->Coin.SetValue(c.start);
    // Setting the start value is itself recorded as a change, so the records are cleared after it.
    totals.clear();
    events.clear();
    animator->PlayAnimation(c.start, c.start + 10);
    while (static_cast<int>(totals.size()) < c.afterLanding) Step();
    wallet->Coin.SetValue(wallet->Coin.Value() + c.change);
    RunFor(2.0);
    // Ten landings and the one change from outside.
    ASSERT_EQ(totals.size(), 11u);
    // Every landing raised the total it found by one.
    for (size_t i = 1; i < totals.size(); ++i) {
      const int step = totals[i] - totals[i - 1];
      // The outside change sits at index afterLanding, since that many landings were recorded
      // before it. With afterLanding 0 it is the first entry, which the loop skips, so there each
      // compared step is 1.
      EXPECT_EQ(step, i == static_cast<size_t>(c.afterLanding) ? c.change : 1) << i;
    }
    EXPECT_EQ(wallet->Coin.Value(), c.start + 10 + c.change);
    EXPECT_EQ(prefs.Store().GetInt(TotalCoin::KEY, -1), c.start + 10 + c.change);
    EXPECT_EQ(events.back(), "end");
  }
}

TEST_F(DiamondAnimatorTest, TheSameTenDiamondsAreReusedAndShownAgain) {
  SetUpWorld(0);
  // The count is taken before the first flight because the HUD already has other children. The
  // diamonds add ten to it once, and the second flight must add none.
  const int childrenBefore = hud->ChildCount();
  animator->PlayAnimation(0, 10);
  RunFor(2.0);
  EXPECT_EQ(hud->ChildCount(), childrenBefore + DiamondAnimator::DIAMOND_COUNT);
  std::vector<SceneObject*> first;
  for (const Ref<SceneObject>& diamond : animator->Diamonds) {
    ASSERT_TRUE(diamond);
    EXPECT_EQ(diamond->Parent(), hud);  // the animator's parent
    EXPECT_FALSE(diamond->ActiveSelf());
    first.push_back(diamond.Get());
  }
  // Comparing each pair proves ten separate objects; one diamond listed ten times would pass the
  // checks above.
  for (size_t i = 0; i < first.size(); ++i) {
    for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i], first[j]);
  }

  animator->PlayAnimation(10, 20);
  Step();
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(animator->Diamonds[i].Get(), first[i]);
    EXPECT_TRUE(first[i]->ActiveSelf());
  }
  RunFor(2.0);
  EXPECT_EQ(hud->ChildCount(), childrenBefore + DiamondAnimator::DIAMOND_COUNT);
  EXPECT_EQ(wallet->Coin.Value(), 20);
  EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 2);
}

TEST_F(DiamondAnimatorTest, DiamondsLeaveFromTheStartPointAndLandOnTheCounter) {
  SetUpWorld(0);
  const Vector3 start = from->Transform().Position();
  const Vector3 counter = target->Transform().Position();
  animator->PlayAnimation(0, 10);
  Step();
  // After a single step the diamonds are still near the start point, so their offset on each axis
  // is the scatter alone.
  for (const Ref<SceneObject>& diamond : animator->Diamonds) {
    const Vector3 p = diamond->Transform().Position();
    EXPECT_LE(std::abs(p.x - start.x), DiamondAnimator::SCATTER_RANGE + 1e-3);
    EXPECT_LE(std::abs(p.y - start.y), DiamondAnimator::SCATTER_RANGE + 1e-3);
    EXPECT_FLOAT_EQ(diamond->Transform().SizeDelta().x, from->Transform().SizeDelta().x);
  }
  // The counter moves after the call: the diamonds still fly where it was.
  target->Transform().SetAnchoredPosition({300, -200});
  RunFor(2.0);
  // Hidden diamonds keep their last position, so the landing point can still be read after the
  // flight.
  for (const Ref<SceneObject>& diamond : animator->Diamonds) {
    const Vector3 p = diamond->Transform().Position();
    EXPECT_NEAR(p.x, counter.x, 1e-2);
    EXPECT_NEAR(p.y, counter.y, 1e-2);
  }
}

TEST_F(DiamondAnimatorTest, EachLandingIsOneImpactOnlyWhileVibrationIsOn) {
  struct Case {
    bool vibration;
    int impacts;
  };
  SetUpWorld(0);
  // The third case switches vibration back on, which shows that an earlier "off" does not stick.
  for (const Case& c : {Case{true, 10}, Case{false, 0}, Case{true, 10}}) {
    SCOPED_TRACE(c.vibration);
    VibrationActive::SetValue(c.vibration);
    impacts = 0;
    animator->PlayAnimation(wallet->Coin.Value(), wallet->Coin.Value() + 10);
    RunFor(2.0);
    EXPECT_EQ(impacts, c.impacts);
  }
}

TEST_F(DiamondAnimatorTest, SwitchingVibrationOffMidFlightSilencesTheRemainingLandings) {
  SetUpWorld(0);
  animator->PlayAnimation(0, 10);
  while (totals.size() < 4) Step();
  const int soFar = impacts;
  EXPECT_EQ(soFar, 4);
  VibrationActive::SetValue(false);
  RunFor(2.0);
  EXPECT_EQ(impacts, soFar);
  EXPECT_EQ(wallet->Coin.Value(), 10);
}

TEST_F(DiamondAnimatorTest, WithoutATargetTheCoinsArePaidAtOnceAndTheEndStillComes) {
  SetUpWorld(5);
  Destroy(target);
  animator->PlayAnimation(5, 15);
  // No step follows PlayAnimation, so the ten coins and the end must all have come inside the call
  // itself.
  std::vector<std::string> expected = CountUp(6, 15);
  expected.push_back("end");
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(log.Contains("DiamondAnimator"));
}

TEST_F(DiamondAnimatorTest, DestroyingTheAnimatorMidFlightHidesItsDiamondsAndPaysNoMore) {
  SetUpWorld(0);
  animator->PlayAnimation(0, 10);
  while (totals.size() < 2) Step();
  // The references are copied first, because the animator and its Diamonds go away with its owner.
  std::vector<Ref<SceneObject>> diamonds(animator->Diamonds.begin(), animator->Diamonds.end());
  Destroy(&animator->Owner());
  RunFor(2.0);
  for (const Ref<SceneObject>& diamond : diamonds) {
    ASSERT_TRUE(diamond);
    EXPECT_FALSE(diamond->ActiveSelf());
  }
  // Two landings were paid before the destruction; the other eight are dropped, not paid in one
  // go.
  EXPECT_EQ(wallet->Coin.Value(), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
}

TEST_F(DiamondAnimatorTest, TakingTheWholeHudDownMidFlightEndsEveryObjectInIt) {
  // The animator's end runs while the engine takes the HUD apart: every other object in the HUD,
  // before or after the animator, must still get its own end.
  struct EndCounter : Component {
    // Points at the test's local counter and has to be set right after AddComponent, as OnDestroy
    // writes through it without a check.
    int* ends = nullptr;
    void OnDestroy() override { ++*ends; }
  };
  SetUpWorld(0);
  int ends = 0;
  animator->PlayAnimation(0, 10);
  Step();
  animator->Owner().SetAsLastSibling();  // the diamonds now come before the animator
  for (const Ref<SceneObject>& diamond : animator->Diamonds) diamond->AddComponent<EndCounter>()->ends = &ends;
  // Created after the animator was moved to the end, so it comes behind it. The HUD now has
  // diamonds before the animator and one object after it, which tests both sides of the animator
  // in the child list.
  Create("LateSibling", hud)->AddComponent<EndCounter>()->ends = &ends;
  Destroy(hud);
  RunFor(2.0);
  EXPECT_EQ(ends, DiamondAnimator::DIAMOND_COUNT + 1);
  EXPECT_EQ(wallet->Coin.Value(), 0);
}

TEST(DiamondLandingTargetTest, TargetsFollowTheFractionOfTheWay) {
  struct Case {
    int prev, next;
    std::vector<long long> targets;
  };
  // The targets match prev + (next - prev) * (i + 1) / 10 with the fraction dropped. For 0 to 5,
  // the first landing gives 0.5, so 0, the second 1, and the third 1.5, so 1. The tenth lands
  // exactly on next. The last row starts at 2^24, where float arithmetic would already skip odd
  // numbers.
  const Case cases[] = {
      {0, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {7, 7, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
      {0, 5, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5}},
      {10, 0, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {16'777'216, 16'777'226, {16'777'217, 16'777'218, 16'777'219, 16'777'220, 16'777'221, 16'777'222, 16'777'223,
                                16'777'224, 16'777'225, 16'777'226}},
  };
  for (const Case& c : cases) {
    std::vector<long long> got;
    for (int i = 0; i < DiamondAnimator::DIAMOND_COUNT; ++i) got.push_back(DiamondAnimator::LandingTarget(c.prev, c.next, i));
    EXPECT_EQ(got, c.targets) << c.prev << " -> " << c.next;
  }
}

}  // namespace
}  // namespace dm::test
