// What the stage screen does around a solve: the coins Next pays through the diamonds, the
// interstitial between stages and its closing, pen-skin presents, level-end reports, the haptic,
// the paid hint, and a picked level dropping what the last stage still had pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/fake_ad_network.h"
#include "ads/interstitial_timer.h"
#include "ads/reward_integrator.h"
#include "book/stage_flip.h"
#include "config/remote_config_data_store.h"
#include "platform/backend/haptics.h"
#include "platform/services/analytics_services.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "present/present_progress.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "shell/rating_panel.h"
#include "skins/skin_image_setter.h"
#include "stage/image_set.h"
#include "state/cleared_stage_level.h"
#include "state/interstitial_show_times.h"
#include "state/prefs_utility.h"
#include "state/total_coin.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Follows a solve through everything it sets off: coins, ads, skins, analytics, the haptic and the
// hint. SetUp installs a fake ad network and recorders before Start opens the screen and completes
// the network's initialization. Solve draws the answer, Next starts the diamonds that carry the
// coins, and only after they land does the flow either ask for an interstitial or go on. Ads do
// not close by themselves: a test raises the closing, failure or reward event on the network.
// Several tests call Init in the middle of this chain to check that what the old stage left
// pending does not reach the picked one.
constexpr const char* kInterstitialId = "inter-1";
// Both ids are written into the settings, mark an ad as ready and go back in with the ad events,
// so the three uses have to agree.
constexpr const char* kRewardedId = "reward-1";

// Every event with its parameters as "name=value" texts.
class RecordingEvents : public EventAnalyticsService {
 public:
  // Owns its texts, because the name arrives as a view that may not outlive the call.
  struct Event {
    std::string name;
    std::map<std::string, std::string> params;
  };
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override {
    Event event{std::string(name), {}};
    // A parameter name given twice keeps the last value.
    for (const AnalyticsParameter& p : parameters) event.params[p.name] = p.value;
    events.push_back(std::move(event));
  }
  int CountOf(const std::string& name) const {
    int n = 0;
    for (const Event& e : events) n += e.name == name ? 1 : 0;
    return n;
  }
  std::vector<Event> events;
};

// Keeps just what the tests compare: the first text of each progression event, in order, and the
// number of interstitials shown. The status and the other ad actions and types are dropped.
class RecordingProgression : public ProgressionAnalyticsService {
 public:
  void Initialize() override {}
  void AddProgressionEvent(ProgressionStatus, std::string_view progression1, std::string_view) override {
    progressions.emplace_back(progression1);
  }
  void AddAdEvent(AdAction action, AdType type, std::string_view, std::string_view, int) override {
    if (action == AdAction::Show && type == AdType::Interstitial) ++interstitialShows;
  }
  std::vector<std::string> progressions;
  int interstitialShows = 0;
};

class StageHooksTest : public GameFixture {
 protected:
  // Runs before the test body, so the services, the haptic handler and the rating flag are in
  // place when Start opens the screen.
  void SetUp() override {
    Services::SetSettings(Settings(nlohmann::json::parse(std::string(R"({"ad_units": {"android": {"interstitial": ")") +
                                                         kInterstitialId + R"(", "rewarded": ")" + kRewardedId +
                                                         R"(", "banner": "banner-1"}}})")));
    Services::SetAds(network);
    Services::SetEventAnalytics(events);
    Services::SetProgressionAnalytics(progression);
    // The handler holds a pointer to this fixture, which is why TearDown has to remove it before
    // the fixture goes away.
    Haptics::SetHandler([this] { ++impacts; });
    // Asked for a rating already, so the rating card does not cover Next after a first clear of level 4.
    Prefs::Store().SetInt(RatingPanel::ALREADY_RATED_KEY, RatingPanel::ALREADY_RATED);
  }
  void TearDown() override { Haptics::SetHandler({}); }

  // The stage screen with the network started, as it is a moment after the screen opened.
  void Start() {
    StartAt(kGameSceneName);
    // Initialization finishes after the scene is open, so the screen has to cope with a network
    // that is not ready at first; the extra frame lets it react.
    network->FinishInitialization();
    Frames(1);
  }
  // The live total that the screen shows. Tests that care about the saved value read TotalCoin as
  // well.
  int Coin() { return TotalCoinObserver::SingletonPtr()->Coin.Value(); }
  std::string DayText() { return session->GetEngine().FindObject("DayText")->GetComponent<Text>()->GetText(); }
  Button& Next() { return *Flow()._btnNext; }
  DiamondAnimator& Diamonds() { return *Flow()._dAnim; }
  SkinImageSetter& Skins() { return *Flow()._penSkinImageSetter; }
  double Now() { return session->GetEngine().Time(); }
  // The interval between interstitials has passed long ago.
  void IntervalPassed() { InterstitialTimer::Instance()->startedTime = static_cast<float>(Now()) - 1e5f; }
  // A failed ASSERT returns from this helper only, not from the test that called it, so the test
  // carries on with its own checks.
  void Solve() {
    ASSERT_TRUE(AnswerStroke());
    ASSERT_TRUE(Flow().IsSucceeded());
  }
  // Solves the stage, waits for Next and taps it.
  void SolveAndTapNext() {
    Solve();
    // Next appears one second after the solve; a tap before that would not reach it.
    RunFor(1.1);
    // On a first clear of a present level the skin panel lies over Next and must be closed first.
    if (IsActive("BtnSkinGet")) Tap("BtnSkinGet");
    ASSERT_TRUE(Next().IsInteractable());
    Tap("BtnNext");
  }
  // Steps frames until the diamonds have landed; false if they never do.
  bool UntilDiamondsLanded() {
    bool ended = false;
    // Listens from this call on, so it has to be called after the tap on Next and before the
    // landing. A landing that has already passed is not seen, and the loop then gives up after 600
    // frames.
    Subscription s = Diamonds().OnAnimEnd().Subscribe([&ended] { ended = true; });
    for (int i = 0; i < 600 && !ended; ++i) Frames(1);
    return ended;
  }
  // Stops on the first frame at or past the time, so it can overshoot by up to one frame; the
  // checks around a delay leave room for that.
  void RunUntil(double time) {
    while (Now() < time) Frames(1);
  }

  // The services receive the same objects, while the fixture keeps its own references to raise
  // events and read the records.
  std::shared_ptr<FakeAdNetwork> network = std::make_shared<FakeAdNetwork>();
  std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
  std::shared_ptr<RecordingProgression> progression = std::make_shared<RecordingProgression>();
  int impacts = 0;
};

TEST_F(StageHooksTest, ASolvedStagePaysNothingBeforeNextNorWhenAnotherLevelIsPicked) {
  TotalCoin::SetValue(25);
  Start();
  // The label announces the reward before the stage is solved; the tests below find the same 10
  // added by Next.
  EXPECT_EQ(Flow()._addCoinText->GetText(), "+ 10");
  Solve();
  RunFor(3.0);
  EXPECT_TRUE(IsActive("BtnNext"));
  EXPECT_EQ(Coin(), 25);
  // Picking another level gives up the unpaid reward: three more seconds leave both the live and
  // the saved total at 25.
  Flow().Init(3);
  RunFor(3.0);
  EXPECT_EQ(DayText(), "Day3");
  EXPECT_EQ(Coin(), 25);
  EXPECT_EQ(TotalCoin::Value(), 25);
  EXPECT_FALSE(IsActive("BtnNext"));
}

TEST_F(StageHooksTest, NextRaisesTwentyFiveToThirtyFiveThroughTheDiamondsAndGoesOnAFifthOfASecondAfterTheirEnd) {
  TotalCoin::SetValue(25);
  Start();
  std::vector<int> totals;
  Subscription watch = TotalCoinObserver::SingletonPtr()->OnChangedCoin().Subscribe([&](const int& c) { totals.push_back(c); });
  SolveAndTapNext();
  // Blocked from the tap itself, so a second tap during the flight cannot pay a second time.
  EXPECT_FALSE(Next().Interactable());
  ASSERT_TRUE(UntilDiamondsLanded());
  const double landed = Now();
  // The total climbs by one for each coin, from the unchanged 25 up to 35, without a jump or a
  // repeat.
  EXPECT_EQ(totals, (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}));
  EXPECT_EQ(TotalCoin::Value(), 35);
  // The checks at 0.15 and 0.25 seconds after the landing bracket the pause of 0.2 seconds.
  RunUntil(landed + 0.15);
  EXPECT_FALSE(Next().Interactable());
  EXPECT_EQ(DayText(), "Day1");
  RunUntil(landed + 0.25);
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_TRUE(Next().Interactable()) << "usable again for the next solve";
  RunFor(3.0);
  EXPECT_EQ(Coin(), 35) << "one payout per solve";
}

// When an interstitial is asked for between stages: the cleared level against the first level that
// shows one, and the interval since the last.
struct GateCase {
  const char* name;
  // Kept apart from the level played, because a replay has a high cleared level and a low played
  // one.
  int storedCleared;
  int levelPlayed;
  bool intervalPassed;
  bool requested;
};

class InterstitialGateTest : public StageHooksTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(InterstitialGateTest, AsksForAnInterstitialOnlyFromTheFirstShowLevelAfterTheInterval) {
  const GateCase c = GetParam();
  ClearedStageLevel::SetValue(c.storedCleared);
  // The ad is ready in each case, so when none is asked for, the level or the interval is the
  // reason and not an empty network.
  network->readyInterstitials.insert(kInterstitialId);
  Start();
  if (c.levelPlayed != Flow().CurrentLevel()) Flow().Init(c.levelPlayed);
  // Has to come after Start, since opening the screen restarts the timer and would undo it.
  if (c.intervalPassed) IntervalPassed();
  SolveAndTapNext();
  ASSERT_TRUE(UntilDiamondsLanded());
  RunFor(0.3);
  EXPECT_EQ(network->CountOf("ShowInterstitial", kInterstitialId), c.requested ? 1 : 0);
  const std::string next = "Day" + std::to_string(c.levelPlayed + 1);
  if (c.requested) {
    EXPECT_NE(DayText(), next) << "the next stage waits for the ad to close";
  } else {
    EXPECT_EQ(DayText(), next);
  }
}

// Clearing level 3 shows nothing and clearing level 4 does. The replay of level 2 with ten cleared
// shows one too, so the gate looks at the highest cleared level and not at the one just played.
// The last case meets the level but not the interval.
INSTANTIATE_TEST_SUITE_P(
    Gate, InterstitialGateTest,
    ::testing::Values(GateCase{"ClearingLevelThree", 2, 3, true, false},
                      GateCase{"ClearingLevelOne", 0, 1, true, false},
                      GateCase{"ClearingLevelFour", 3, 4, true, true},
                      GateCase{"ReplayingLevelTwoWithTenCleared", 10, 2, true, true},
                      GateCase{"ClearingLevelFourWithinTheInterval", 3, 4, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageHooksTest, AClosedInterstitialIsCountedReportedAndTheNextStageFollowsWithoutThePageTurn) {
  ClearedStageLevel::SetValue(4);
  InterstitialShowTimes::SetValue(2);
  network->readyInterstitials.insert(kInterstitialId);
  Start();
  // Page turning is switched on, so its absence below comes from the ad and not from the
  // configuration.
  RemoteConfigDataStore::Instance()->IsPagingAniActive.Value = true;
  IntervalPassed();
  SolveAndTapNext();
  ASSERT_TRUE(UntilDiamondsLanded());
  RunFor(0.3);
  ASSERT_EQ(network->CountOf("ShowInterstitial", kInterstitialId), 1);
  EXPECT_EQ(DayText(), "Day5");

  // No frame runs between this event and the next check, so the new stage must be set up inside
  // the event itself.
  network->Interstitial.OnAdHiddenEvent(kInterstitialId, AdInfo{});
  EXPECT_EQ(DayText(), "Day6") << "set up at once";
  EXPECT_FALSE(Flow()._pager->isFlipping);
  EXPECT_EQ(InterstitialShowTimes::Value(), 3);
  // The event's name contains the new count: two were stored, and this one makes three.
  EXPECT_EQ(events->CountOf("inst_times_3"), 1);
  EXPECT_EQ(events->CountOf("inst_shown"), 1);
  EXPECT_EQ(progression->interstitialShows, 1);
  EXPECT_FALSE(InterstitialTimer::Instance()->CanShow()) << "the timer restarted at the close";
  // Gives a page turn that was merely delayed the time to start, so the second check rules that
  // out as well.
  RunFor(2.0);
  EXPECT_FALSE(Flow()._pager->isFlipping);
  EXPECT_EQ(DayText(), "Day6");
  EXPECT_EQ(Coin(), 10);
}

TEST_F(StageHooksTest, AnInterstitialThatFailsToDisplayGoesOnToTheNextStageAndTheStagePaysOnce) {
  ClearedStageLevel::SetValue(4);
  network->readyInterstitials.insert(kInterstitialId);
  Start();
  IntervalPassed();
  SolveAndTapNext();
  ASSERT_TRUE(UntilDiamondsLanded());
  RunFor(0.3);
  ASSERT_EQ(network->CountOf("ShowInterstitial", kInterstitialId), 1);
  // Next can be tapped again while the ad is awaited, so what stops a second payout here is not
  // the blocked button.
  ASSERT_TRUE(Next().IsInteractable());
  Tap("BtnNext");  // while the ad is still on its way
  RunFor(2.0);
  // Still the reward of one solve, though Next was tapped twice.
  EXPECT_EQ(Coin(), 10);
  network->Interstitial.OnAdDisplayFailedEvent(kInterstitialId, AdErrorCode::kDisplayFailed, AdInfo{});
  EXPECT_EQ(DayText(), "Day6");
  RunFor(2.0);
  EXPECT_EQ(Coin(), 10);
  EXPECT_EQ(InterstitialShowTimes::Value(), 0) << "no ad was seen";
  // The second tap did not ask for another ad either.
  EXPECT_EQ(network->CountOf("ShowInterstitial", kInterstitialId), 1);
}

TEST_F(StageHooksTest, ALevelPickedWhileTheInterstitialIsAwaitedStaysWhenTheAdFailsToDisplay) {
  ClearedStageLevel::SetValue(4);
  network->readyInterstitials.insert(kInterstitialId);
  Start();
  IntervalPassed();
  SolveAndTapNext();
  ASSERT_TRUE(UntilDiamondsLanded());
  RunFor(0.3);
  ASSERT_EQ(network->CountOf("ShowInterstitial", kInterstitialId), 1);
  // Leaves level 5 while its ad is still awaited, then solves the picked stage, so a late event
  // finds a solved stage that it could wrongly move on from.
  Flow().Init(2);
  Solve();
  // This event belongs to the stage that was left. Acting on it would show Day3 without a tap on
  // Next.
  network->Interstitial.OnAdDisplayFailedEvent(kInterstitialId, AdErrorCode::kDisplayFailed, AdInfo{});
  RunFor(1.1);
  EXPECT_EQ(DayText(), "Day2") << "the picked level stays solved until its own Next";
  EXPECT_TRUE(IsActive("BtnNext"));
}

TEST_F(StageHooksTest, APickedLevelDropsTheSolvedStagesPendingNext) {
  Start();
  Solve();
  RunFor(0.5);
  Flow().Init(3);
  // The old solve's Next was due half a second after the pick, so one second is enough to catch it
  // if it was not dropped.
  RunFor(1.0);
  EXPECT_FALSE(IsActive("BtnNext")) << "no Next over an unsolved stage";
  Solve();
  RunFor(0.9);
  EXPECT_FALSE(IsActive("BtnNext"));
  RunFor(0.2);
  EXPECT_TRUE(IsActive("BtnNext")) << "the new solve's own Next";
}

TEST_F(StageHooksTest, APickedLevelDuringTheDiamondsFlightKeepsThePickAndNextWorksOnIt) {
  ClearedStageLevel::SetValue(6);
  network->readyInterstitials.insert(kInterstitialId);
  Start();
  RemoteConfigDataStore::Instance()->IsPagingAniActive.Value = true;
  IntervalPassed();
  SolveAndTapNext();
  // Half a second into the flight the coins are still on their way; the tap has earned them, so
  // they must arrive although the stage changes.
  RunFor(0.5);
  Flow().Init(3);
  RunFor(3.0);
  EXPECT_EQ(DayText(), "Day3");
  // Counted without an id, so a request on any ad unit would show up.
  EXPECT_EQ(network->CountOf("ShowInterstitial"), 0);
  EXPECT_FALSE(Flow()._pager->isFlipping);
  EXPECT_EQ(Coin(), 10) << "the tap on Next paid";
  EXPECT_TRUE(Next().Interactable());

  // With no ad ready the second round goes straight to the next stage, which shows that Next works
  // fully after the interrupted one.
  network->readyInterstitials.clear();
  SolveAndTapNext();
  RunFor(3.0);
  EXPECT_EQ(Coin(), 20);
  EXPECT_EQ(DayText(), "Day4");
}

TEST_F(StageHooksTest, AFirstClearOfAPresentLevelUnlocksAndSelectsTheFirstLockedSkinOnce) {
  ClearedStageLevel::SetValue(2);
  Start();
  ASSERT_TRUE(Flow()._progress->IsPresentPhase(3));
  // Read before the solve, because winning this skin changes which one is next.
  const std::optional<SkinImageSet> won = Skins().NextSkin();
  ASSERT_TRUE(won);
  ASSERT_NE(Skins().SelectedSkinId(), won->Id);
  Solve();
  // Unlocking and selecting happen with the solve, before the panel opens, so the skin does not
  // depend on the player closing the panel.
  EXPECT_TRUE(Skins().UnlockedStates().at(won->Id));
  EXPECT_EQ(Skins().SelectedSkinId(), won->Id);
  RunFor(0.8);
  EXPECT_FALSE(IsActive("SkinGetPanel"));
  RunFor(0.2);
  EXPECT_TRUE(IsActive("SkinGetPanel"));
  Tap("BtnSkinGet");

  const SkinImageSetter::UnlockMap after = Skins().UnlockedStates();
  // The level is still a present level, but it is cleared now, so solving it again must leave the
  // skins as they are.
  Flow().Init(3);
  Solve();
  RunFor(1.5);
  EXPECT_EQ(Skins().UnlockedStates(), after) << "a replay wins nothing";
  EXPECT_FALSE(IsActive("SkinGetPanel"));
}

TEST_F(StageHooksTest, ANonPresentLevelWinsNoSkin) {
  ClearedStageLevel::SetValue(1);
  Start();
  ASSERT_FALSE(Flow()._progress->IsPresentPhase(2));
  const SkinImageSetter::UnlockMap before = Skins().UnlockedStates();
  const int selected = Skins().SelectedSkinId();
  Solve();
  RunFor(1.5);
  EXPECT_EQ(Skins().UnlockedStates(), before);
  EXPECT_EQ(Skins().SelectedSkinId(), selected);
  EXPECT_FALSE(IsActive("SkinGetPanel"));
}

TEST_F(StageHooksTest, AStaleLockedKeyWithNoSkinLeftToWinStillCompletesTheSolveOnce) {
  // Every listed skin unlocked, and a locked id that no skin has any more.
  SkinImageSetter::UnlockMap stored{{999, false}};
  // Covers more ids than the skin list is expected to use, so that 999 is the only locked entry.
  for (int id = 0; id < 64; ++id) stored[id] = true;
  PrefsUtility::SaveDict(kPenSkinUnlockStatesKey, stored);
  ClearedStageLevel::SetValue(2);
  Start();
  // The two answers disagree here: an entry is still locked, yet no skin is left to give. A solve
  // that trusts the first and uses the second unchecked would read an empty optional.
  ASSERT_FALSE(Skins().IsUnlockCompleted());
  ASSERT_FALSE(Skins().NextSkin());
  const int selected = Skins().SelectedSkinId();
  Solve();
  RunFor(1.1);
  EXPECT_TRUE(IsActive("BtnNext"));
  EXPECT_FALSE(IsActive("SkinGetPanel"));
  EXPECT_EQ(Skins().SelectedSkinId(), selected);
  EXPECT_EQ(ClearedStageLevel::Value(), 3);
  // If the first solve had broken off half-way, the stage would still accept strokes and this one
  // would report a second level_end.
  AnswerStroke();
  EXPECT_EQ(events->CountOf("level_end"), 1) << "the solve is not run twice";
}

TEST_F(StageHooksTest, EverySolveReportsItsLevelAndStageToBothSendersAndGivesOneImpact) {
  ClearedStageLevel::SetValue(5);
  Start();
  const std::vector<int> played{6, 2};  // a new level, then one replayed from the list
  for (int level : played) {
    SCOPED_TRACE(level);
    // Five levels are cleared, so the screen already opens on level 6 and only the replay of level
    // 2 needs Init.
    if (Flow().CurrentLevel() != level) Flow().Init(level);
    // Taken before the solve, which moves the flow's level on; the reports must name the stage
    // that was played.
    const int id = Flow().StageId();
    // Emptied for each level, so the counts belong to this solve and not to the screen's opening
    // or the round before.
    events->events.clear();
    progression->progressions.clear();
    const int impactsBefore = impacts;
    Solve();
    ASSERT_EQ(events->CountOf("level_end"), 1);
    const auto levelEnd = std::find_if(events->events.begin(), events->events.end(),
                                       [](const RecordingEvents::Event& e) { return e.name == "level_end"; });
    const auto& params = levelEnd->params;
    EXPECT_EQ(params.at("level"), std::to_string(level));
    EXPECT_EQ(params.at("stage_id"), std::to_string(id));
    EXPECT_EQ(params.at("stage_name"), Flow()._targetImageSet->Owner().Name());
    char stage[16];
    std::snprintf(stage, sizeof(stage), "Id_%03d", id);
    // Two events in a fixed order, the level and then the stage: level 6 gives Level_0006, and a
    // stage 7 would give Id_007.
    EXPECT_EQ(progression->progressions, (std::vector<std::string>{"Level_000" + std::to_string(level), stage}));
    EXPECT_EQ(impacts, impactsBefore + 1);
  }
}

// The hint: free up to level 4, a rewarded ad from level 5 on that shows the answer only once it pays.
struct HintCase {
  const char* name;
  int level;
  // Whether the network has a rewarded ad before the screen opens.
  bool adReady;
  bool answerAtOnce;
};

class PaidHintTest : public StageHooksTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(PaidHintTest, TheAnswerShowsWhenTheHintIsPaidFor) {
  const HintCase c = GetParam();
  if (c.adReady) network->readyRewarded.insert(kRewardedId);
  Start();
  Flow().Init(c.level);
  char answer[32];
  std::snprintf(answer, sizeof(answer), "AnswerLine%03d", Flow().StageId());
  Tap("BtnHint");
  RunFor(0.5);
  // A ready ad alone is not enough: on level 4 the hint stays free and no ad may be shown.
  EXPECT_EQ(network->CountOf("ShowRewardedAd", kRewardedId), c.adReady && c.level > 4 ? 1 : 0);
  EXPECT_EQ(IsActive(answer), c.answerAtOnce);
  // The hint button leaves the screen together with the answer's appearance. While the reward is
  // outstanding it stays.
  EXPECT_EQ(IsActive("BtnHint"), !c.answerAtOnce);
  if (c.answerAtOnce) return;
  // The reward event is what pays for the hint; having asked for the ad did not show the answer.
  network->Rewarded.OnAdReceivedRewardEvent(kRewardedId, AdReward{"coin", 1}, AdInfo{});
  RunFor(0.5);
  EXPECT_TRUE(IsActive(answer));
  EXPECT_FALSE(IsActive("BtnHint"));
}

// Level 4 is the last free one and level 5 the first with an ad. The last case has no ad ready on
// level 5, and the answer then shows at once without one.
INSTANTIATE_TEST_SUITE_P(Hint, PaidHintTest,
                         ::testing::Values(HintCase{"FreeOnLevelFour", 4, true, true},
                                           HintCase{"RewardedOnLevelFive", 5, true, false},
                                           HintCase{"RewardedOnLevelNine", 9, true, false},
                                           HintCase{"NoAdReadyPaysAtOnce", 5, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageHooksTest, EachOpeningOfTheStageScreenShowsTheBannerAndRestartsTheInterstitialTimer) {
  Start();
  EXPECT_EQ(network->CountOf("ShowBanner", "banner-1"), 1);
  // Moves the clock well past the first opening, so a timer left at its old start would miss the
  // final check by about five seconds.
  RunFor(5.0);
  // Loads the scene again in the same session, so the ad network and the timer carry over and only
  // the screen is new.
  session->GetEngine().LoadScene(kGameSceneName);
  RunFor(0.2);
  EXPECT_EQ(network->CountOf("ShowBanner", "banner-1"), 2);
  // The first interstitial of this opening waits a full interval from here.
  EXPECT_NEAR(InterstitialTimer::Instance()->startedTime, Now(), 0.3);
}

}  // namespace
}  // namespace dm::test
