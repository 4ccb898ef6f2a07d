// The rating request on the stage screen: asked when Next is shown while the stored cleared level is
// the rating level, answered by the star card, and never again once asked.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "scenes/game_scene.h"
#include "shell/rating_panel.h"
#include "state/cleared_stage_level.h"
#include "support/game_fixture.h"
#include "support/opened_urls.h"

namespace dm::test {
namespace {

// Plays levels on the real stage screen and checks when the star card appears over it. A test
// stores the cleared level, starts the scene, solves the level with a stroke and lets time run
// until Next is shown; the request is judged at that moment from the stored cleared level and the
// stored rated flag. Preferences, the log and the recorded URLs are the evidence read afterwards.
// Stored values have to be written before the solve, since they decide the outcome.
class RatingInGameTest : public GameFixture {
 protected:
  RatingInGameTest() {
    Services::SetSettings(Settings(nlohmann::json{
        {"store_pages", {{"android", "https://store.example.com/app/doodlemere-game-test"}}},
        {"support_email", "help@doodlemere-game-test.example.com"}}));
  }
  void Solve() {
    // A failed ASSERT here returns from this helper only; the calling test goes on and fails at
    // its later checks too.
    ASSERT_TRUE(AnswerStroke());
    ASSERT_TRUE(Flow().IsSucceeded());
  }
  bool CardShown() { return IsActive("StarPanel"); }
  // Keeps a missing key apart from a stored 0, which GetInt with its default of 0 would report
  // alike.
  std::optional<int> StoredRated() {
    if (!Prefs::Store().HasKey(RatingPanel::ALREADY_RATED_KEY)) return std::nullopt;
    return Prefs::Store().GetInt(RatingPanel::ALREADY_RATED_KEY, 0);
  }

  OpenedUrls urls;
};

struct AskCase {
  const char* name;
  int storedCleared;
  int levelPlayed;
  std::optional<int> storedRated;
  bool asks;
  int rateLevel = 4;  // as the scene sets it
};

// The parameter comes in through WithParamInterface because the fixture base already is a gtest
// Test.
class RatingAskTest : public RatingInGameTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(RatingAskTest, TheCardFollowsNextOnlyAtTheRatingLevelAndOnlyBeforeAsking) {
  const AskCase c = GetParam();
  ClearedStageLevel::SetValue(c.storedCleared);
  if (c.storedRated) Prefs::Store().SetInt(RatingPanel::ALREADY_RATED_KEY, *c.storedRated);
  StartAt(kGameSceneName);
  Flow().rateLevel = c.rateLevel;
  // The scene starts at the level after the stored one (3 stored starts 4), so only rows that play
  // a different level need Init.
  if (Flow().CurrentLevel() != c.levelPlayed) Flow().Init(c.levelPlayed);
  Solve();
  RunFor(0.8);
  EXPECT_FALSE(CardShown()) << "not before Next is shown";
  EXPECT_EQ(log.Count("ShowReviewCoroutine"), 0);
  RunFor(0.4);
  ASSERT_TRUE(IsActive("BtnNext"));
  EXPECT_EQ(CardShown(), c.asks);
  // The closing line also contains this text, so a count of 1 means the review has started and is
  // still waiting for the card.
  EXPECT_EQ(log.Count("ShowReviewCoroutine"), c.asks ? 1 : 0);
  // The flag is 1 as soon as the card is up, before the player answers. When nothing is asked the
  // old state must survive, including the absence of the key.
  EXPECT_EQ(StoredRated(), c.asks ? std::optional<int>(1) : c.storedRated);
  EXPECT_TRUE(urls.Urls().empty()) << "asking opens nothing by itself";
}

// The stored cleared level decides, not the level played. Clearing 4 with 3 stored raises it to 4
// and asks; replaying 2 with 4 stored asks as well; replaying 4 with 10 stored does not, because
// 10 is not the rating level.
INSTANTIATE_TEST_SUITE_P(
    Levels, RatingAskTest,
    ::testing::Values(AskCase{"FirstClearOfFour", 3, 4, std::nullopt, true},
                      AskCase{"ReplayWhileFourIsCleared", 4, 2, std::nullopt, true},
                      AskCase{"ReplayWhileFourIsClearedStoredZero", 4, 2, 0, true},
                      AskCase{"ReplayAfterAsking", 4, 2, 1, false},
                      AskCase{"ClearingThree", 2, 3, std::nullopt, false},
                      AskCase{"ClearingSix", 5, 6, std::nullopt, false},
                      AskCase{"ReplayWithTenCleared", 10, 4, std::nullopt, false},
                      AskCase{"SceneRateLevelTwo", 1, 2, std::nullopt, true, 2},
                      AskCase{"SceneRateLevelTwoAtFour", 3, 4, std::nullopt, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingInGameTest, AskedOnceThenNextShownAgainAtTheRatingLevelAsksNothing) {
  ClearedStageLevel::SetValue(3);
  StartAt(kGameSceneName);
  Solve();
  RunFor(1.2);
  ASSERT_TRUE(CardShown());
  Tap("BtnRatingNotNow");
  EXPECT_FALSE(CardShown());
  RunFor(0.1);
  EXPECT_EQ(log.Count("ShowReviewCoroutine End"), 1) << "closing the card ends the review";
  // Replaying level 2 leaves the stored cleared level at 4, still the rating level, so the stored
  // flag alone holds back a second request.
  Flow().Init(2);
  Solve();
  RunFor(1.2);
  ASSERT_TRUE(IsActive("BtnNext"));
  EXPECT_FALSE(CardShown());
  EXPECT_EQ(log.Count("ShowReviewCoroutine"), 2) << "one start line and its end, nothing more";
  EXPECT_TRUE(urls.Urls().empty());
}

// A high rating from the card opens the store page once; Next then goes on as usual.
TEST_F(RatingInGameTest, AHighRatingOpensTheStorePageAndTheFlowGoesOn) {
  ClearedStageLevel::SetValue(3);
  StartAt(kGameSceneName);
  Solve();
  RunFor(1.2);
  ASSERT_TRUE(CardShown());
  Tap("Star5");
  Tap("BtnRatingSubmit");
  ASSERT_EQ(urls.Urls().size(), 1u);
  EXPECT_EQ(urls.Urls()[0], "https://store.example.com/app/doodlemere-game-test");
  EXPECT_FALSE(CardShown());
  ASSERT_TRUE(Flow()._btnNext->IsInteractable());
  Tap("BtnNext");
  RunFor(3.0);
  // Level 4 was solved, so Next leads to 5; the visit to the store page does not hold up the flow.
  EXPECT_EQ(Flow().CurrentLevel(), 5);
}

}  // namespace
}  // namespace dm::test
