// The stage screen played through real pointer events: strokes, success, Next, levels and hints.
#include <gtest/gtest.h>

#include "config/remote_config_data_store.h"
#include "platform/anim/animator.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/text.h"
#include "stage/hint_btn.h"
#include "stage/image_set.h"
#include "state/cleared_stage_level.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

#include <climits>
#include <fstream>

namespace dm {
namespace {

// Plays the stage screen by pointer events and checks what the player sees, what is stored and
// what is logged. A test stores its cleared level first, then StartAt opens the scene, strokes and
// taps go in, and RunFor or Frames moves the engine's clock so that delayed steps can happen. The
// order matters: the starting level comes from the stored value when the screen opens, while Init
// jumps to another level on the open screen. The level in the flow moves on at the moment of a
// solve, but the day label follows only after Next, so the tests read both.
class StageFlowTest : public test::GameFixture {
 protected:
  // Reads the label on the screen and not the flow's own level. The lookups are not checked for
  // null, so the scene must be open.
  std::string DayText() { return session->GetEngine().FindObject("DayText")->GetComponent<Text>()->GetText(); }
  // Goes from picture to world to screen through the drawer's own canvas, so the point stays right
  // for whatever layout the scene has; it needs StartAt first.
  Vector2 PictureCentreOnScreen() {
    return LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld({500, 500}));
  }
};

TEST_F(StageFlowTest, AnswerSolvesShowsNextAfterOneSecondAndNextStartsTheNextDay) {
  StartAt(kGameSceneName);
  EXPECT_EQ(DayText(), "Day1");
  // Level 1 takes the first id of the configured list.
  EXPECT_EQ(Flow().StageId(), RemoteConfigDataStore::Instance()->StageIdList.Value.front());
  const auto result = AnswerStroke();
  ASSERT_TRUE(result);
  EXPECT_TRUE(log.Contains("draw result:DrawResult instance: { TotalCount: "));
  EXPECT_TRUE(Flow().IsSucceeded());
  // The cleared level is stored by the solve itself, before Next is even visible, so leaving at
  // this point loses no progress.
  EXPECT_EQ(ClearedStageLevel::Value(), 1);
  EXPECT_FALSE(IsActive("BtnNext"));
  // The checks at 0.9 and 1.1 seconds bracket the one-second delay without depending on the exact
  // frame.
  RunFor(0.9);
  EXPECT_FALSE(IsActive("BtnNext"));
  RunFor(0.2);
  ASSERT_TRUE(IsActive("BtnNext"));
  Tap("BtnNext");
  RunFor(2.0);  // the stage's coins fly in before the next stage
  EXPECT_EQ(DayText(), "Day2");
  EXPECT_EQ(Flow().CurrentLevel(), 2);
  EXPECT_FALSE(IsActive("BtnNext"));
}

TEST_F(StageFlowTest, TapWithoutMovementCountsPressAndReleaseOnly) {
  StartAt(kGameSceneName);
  const Vector2 centre = PictureCentreOnScreen();
  const auto result = Stroke({centre});
  ASSERT_TRUE(result);
  // The press and the release each add one sample, even at the same spot, which makes two points
  // with no distance between them.
  EXPECT_EQ(result->TotalCount, 2);
  EXPECT_EQ(result->Distance, 0);
  EXPECT_EQ(result->RectWidth, 0);
  EXPECT_EQ(result->RectHeight, 0);
  // Whether the middle of the picture lies inside the answer area depends on the stage, so only
  // the limits 0 to 2 can be checked.
  EXPECT_GE(result->CorrectCount, 0);
  EXPECT_LE(result->CorrectCount, 2);
  EXPECT_FALSE(Flow().IsSucceeded());
}

TEST_F(StageFlowTest, ResultIsPublishedOneFrameAfterReleaseWithTheLineAlreadyGone) {
  StartAt(kGameSceneName);
  auto points = session->AnswerStrokeOnScreen();
  int results = 0;
  // Declared after the counter, so it is destroyed before the variable its handler refers to.
  Subscription s = LineDrawer::Singleton->OnDrawEnd().Subscribe([&](const DrawResult&) { ++results; });
  session->Events().InjectPointerDown(points.front());
  Frames(1);
  for (size_t i = 1; i < points.size(); ++i) {
    session->Events().InjectPointerMove(points[i]);
    Frames(1);
  }
  // Without a visible line here, the zero after the release would prove nothing.
  EXPECT_GT(LineDrawer::Singleton->_lineRenderer->PositionCount(), 1);
  session->Events().InjectPointerUp(points.back());
  Frames(1);
  // A listener must not expect the result in the frame of the release: that frame clears the line,
  // and the next one publishes.
  EXPECT_EQ(results, 0) << "never in the frame of the release";
  EXPECT_EQ(LineDrawer::Singleton->_lineRenderer->PositionCount(), 0);
  Frames(1);
  EXPECT_EQ(results, 1);
}

TEST_F(StageFlowTest, PlayResumesAfterTheStoredClearedLevel) {
  ClearedStageLevel::SetValue(5);
  StartAt(kGameSceneName);
  EXPECT_EQ(DayText(), "Day6");
  EXPECT_EQ(Flow().CurrentLevel(), 6);
}

TEST_F(StageFlowTest, SecondFailedStrokeShakesTheHintButton) {
  StartAt(kGameSceneName);
  auto* hint = session->GetEngine().FindObject("BtnHint")->GetComponent<Animator>();
  const Vector2 centre = PictureCentreOnScreen();
  // A tap on the picture is the failing stroke here: it has no length, so it cannot solve the
  // stage.
  Stroke({centre});
  EXPECT_EQ(Flow().WrongCount(), 1);
  // The first failure is counted but leaves the button at rest; only the second one changes its
  // animation.
  EXPECT_TRUE(hint->GetCurrentAnimatorStateInfo(0).IsName(HintBtn::NORMAL));
  Stroke({centre});
  EXPECT_EQ(Flow().WrongCount(), 2);
  EXPECT_TRUE(hint->GetCurrentAnimatorStateInfo(0).IsName(HintBtn::SHAKE));
}

TEST_F(StageFlowTest, FreeHintOnEarlyLevelsShowsTheAnswerAtOnce) {
  StartAt(kGameSceneName);
  const int id = Flow().StageId();
  char name[32];
  // The object name carries the stage id padded to three digits, so stage 7 gives AnswerLine007.
  // The id is read from the flow because the list decides which stage level 1 shows.
  std::snprintf(name, sizeof(name), "AnswerLine%03d", id);
  EXPECT_FALSE(IsActive(name));
  Tap("BtnHint");
  EXPECT_TRUE(IsActive(name));
  EXPECT_FALSE(IsActive("BtnHint"));
}

TEST_F(StageFlowTest, HintHeadOnlyOnLevelFourAndGuidanceOnlyOnTheFirstPass) {
  StartAt(kGameSceneName);
  // One pass is as many levels as there are models. With m models, level m ends the first pass and
  // level m + 1 begins the second.
  const int models = static_cast<int>(Flow()._imageSetModels.size());
  for (const auto& [level, head] : {std::pair{3, false}, {4, true}, {5, false}}) {
    Flow().Init(level);
    EXPECT_EQ(IsActive("HintHead"), head) << "level " << level;
  }
  // A function and not a stored name, because each Init below can change the stage id.
  const auto guideOfCurrentStage = [this] {
    char name[32];
    std::snprintf(name, sizeof(name), "Guide%03d", Flow().StageId());
    return std::string(name);
  };
  Flow().Init(models);
  EXPECT_TRUE(IsActive(guideOfCurrentStage())) << "the last level of the first pass still guides";
  Flow().Init(models + 1);
  EXPECT_FALSE(IsActive(guideOfCurrentStage()));
}

TEST_F(StageFlowTest, StageIdsFollowTheListWrapAroundAndFallBackToAuthoringOrder) {
  StartAt(kGameSceneName);
  // A reference, so the assignment below changes the list that the running screen reads.
  auto& ids = RemoteConfigDataStore::Instance()->StageIdList.Value;
  ids = {3, 999, 1};
  // With three ids the index is (level - 1) mod 3: level 1 gives 0, level 4 gives 3 mod 3 = 0, and
  // level 6 gives 5 mod 3 = 2, which is id 1. Level 2 lands on 999, which has no model.
  EXPECT_EQ(Flow().GetStageIdFromLevel(1), 3);
  EXPECT_EQ(Flow().GetStageIdFromLevel(4), 3) << "level n + 1 shows the stage of level 1";
  EXPECT_EQ(Flow().GetStageIdFromLevel(2), Flow()._imageSetModels[1].Id) << "unknown id: model (level - 1) mod m";
  EXPECT_EQ(Flow().GetStageIdFromLevel(6), 1);
  EXPECT_TRUE(log.Contains("idList: 3"));
}

TEST_F(StageFlowTest, StageIndexIsANonNegativeModuloForEveryLevel) {
  StartAt(kGameSceneName);
  RemoteConfigDataStore::Instance()->StageIdList.Value = {3, 999, 1, 2};
  const int models = static_cast<int>(Flow()._imageSetModels.size());
  ASSERT_EQ(models % 4, 0) << "the expectations below assume m is a multiple of 4";
  // Index (level - 1) mod 4, taken non-negative: INT_MIN - 1 = -2147483649 ≡ 3, INT_MAX - 1 ≡ 2.
  const std::pair<int, int> cases[] = {{INT_MIN, 2}, {-5, 1}, {-1, 1}, {0, 2}, {5, 3}, {INT_MAX, 1}};
  // In C++ the remainder keeps the sign of the dividend: level -5 gives -6 % 4 = -2, which must
  // become 2 and so id 1. For INT_MIN the subtraction itself does not fit an int and needs a wider
  // type.
  for (const auto& [level, id] : cases) EXPECT_EQ(Flow().GetStageIdFromLevel(level), id) << "level " << level;
  // The unknown id 999 at index 1 falls back to model (level - 1) mod m, non-negative too.
  EXPECT_EQ(Flow().GetStageIdFromLevel(-2), Flow()._imageSetModels[static_cast<size_t>(models - 3)].Id);
  // Six levels in the table and the one at -2 make seven lookups, each logging the list's length
  // once.
  EXPECT_EQ(log.Count("idList: 4"), 7);
}

TEST_F(StageFlowTest, LevelsOutsideThePlayableRangeArePlayedAsLevelOne) {
  StartAt(kGameSceneName);
  for (const int level : {0, -1, INT_MIN, StageManager::MAX_LEVEL + 1, INT_MAX}) {
    SCOPED_TRACE(level);
    // Emptied for each level, so the count below covers this Init alone.
    log.Sink().Clear();
    Flow().Init(level);
    EXPECT_EQ(Flow().CurrentLevel(), 1);
    EXPECT_EQ(DayText(), "Day1");
    EXPECT_EQ(log.Count("StageManager: level " + std::to_string(level) + " is outside 1..999999; using 1"), 1);
  }
  log.Sink().Clear();
  // The upper limit itself is playable and gives no warning; only the level after it falls back to
  // 1.
  Flow().Init(StageManager::MAX_LEVEL);
  EXPECT_EQ(DayText(), "Day999999");
  EXPECT_EQ(log.Count("is outside"), 0);
}

// A stored cleared level as it may come from outside the game: the level played, one warning when
// it is out of range, and the stored value left alone until a success raises it.
struct StoredLevelCase {
  int stored;
  int played;
  // Set for values outside 0 to 999999. Zero is inside, as it means that nothing has been cleared
  // yet.
  bool warns;
  // In each case this is the larger of the stored value and the level played: 16 becomes 17, while
  // INT_MAX stays because clearing level 1 is no progress over it.
  int storedAfterSuccess;
  // One above the level played, except at the maximum, which repeats itself.
  int nextLevel;
};

class StoredLevelTest : public StageFlowTest, public ::testing::WithParamInterface<StoredLevelCase> {};

TEST_P(StoredLevelTest, StartsInRangeKeepsTheStoreAndSolves) {
  const StoredLevelCase c = GetParam();
  ClearedStageLevel::SetValue(c.stored);
  StartAt(kGameSceneName);
  EXPECT_EQ(Flow().CurrentLevel(), c.played);
  EXPECT_EQ(DayText(), "Day" + std::to_string(c.played));
  // The model in use and the reported stage id must agree, also when the level came from the
  // fallback.
  EXPECT_EQ(Flow().CurrentImageSetModel().Id, Flow().StageId());
  if (c.played == 1) {
    EXPECT_EQ(Flow().StageId(), RemoteConfigDataStore::Instance()->StageIdList.Value.front());
  }
  EXPECT_EQ(log.Count("StageManager: stored \"ClearedLevel\" " + std::to_string(c.stored) +
                      " is outside 0..999999; playing level 1"),
            c.warns ? 1 : 0);
  EXPECT_EQ(log.Count("is outside"), c.warns ? 1 : 0) << "one warning, not one per use";
  EXPECT_EQ(ClearedStageLevel::Value(), c.stored) << "reading the level never rewrites it";

  // The first check says that the stroke produced a result, the second that the result solved the
  // stage; the values below mean nothing without both.
  ASSERT_TRUE(AnswerStroke());
  ASSERT_TRUE(Flow().IsSucceeded());
  EXPECT_EQ(ClearedStageLevel::Value(), c.storedAfterSuccess);
  // The level has moved on already, though the label changes only after the tap on Next further
  // down.
  EXPECT_EQ(Flow().CurrentLevel(), c.nextLevel);
  RunFor(1.1);
  // A present level's skin panel covers the screen until the player closes it.
  if (IsActive("BtnSkinGet")) Tap("BtnSkinGet");
  Tap("BtnNext");
  RunFor(2.0);  // the stage's coins fly in before the next stage
  EXPECT_EQ(DayText(), "Day" + std::to_string(c.nextLevel));
  // Covers the whole run, so an error logged at start, at the solve or at the change of stage
  // fails the case even if the labels are right.
  for (const LogLine& line : log.Sink().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.message;
}

constexpr int kMax = StageManager::MAX_LEVEL;
INSTANTIATE_TEST_SUITE_P(StoredLevels, StoredLevelTest,
                         ::testing::Values(StoredLevelCase{-3, 1, true, 1, 2}, StoredLevelCase{0, 1, false, 1, 2},
                                           StoredLevelCase{1, 2, false, 2, 3}, StoredLevelCase{16, 17, false, 17, 18},
                                           StoredLevelCase{17, 18, false, 18, 19},
                                           StoredLevelCase{INT_MAX, 1, true, INT_MAX, 2},
                                           StoredLevelCase{INT_MIN, 1, true, 1, 2},
                                           StoredLevelCase{kMax, kMax, false, kMax, kMax},
                                           StoredLevelCase{kMax + 1, 1, true, kMax + 1, 2}),
                         [](const ::testing::TestParamInfo<StoredLevelCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the sign
                           // is spelled out. Widening before the negation matters for INT_MIN,
                           // whose positive value 2147483648 does not fit an int.
                           const int v = info.param.stored;
                           return (v < 0 ? "Minus" + std::to_string(-static_cast<long long>(v)) : std::to_string(v));
                         });

TEST_F(StageFlowTest, StrokeAfterSuccessIsIgnoredAndReplayKeepsTheClearedLevel) {
  ClearedStageLevel::SetValue(10);
  StartAt(kGameSceneName);
  // Replays level 3 although ten are cleared, so solving it must move the flow to 4 and leave the
  // stored 10 alone.
  Flow().Init(3);
  AnswerStroke();
  ASSERT_TRUE(Flow().IsSucceeded());
  EXPECT_EQ(Flow().CurrentLevel(), 4);
  // A second right answer on a solved stage. If it counted, the level would go on to 5.
  AnswerStroke();
  EXPECT_EQ(Flow().CurrentLevel(), 4);
  EXPECT_EQ(ClearedStageLevel::Value(), 10);
}

TEST_F(StageFlowTest, UnreadableStageFileIsLoggedAndTheGameKeepsRunning) {
  test::TempDir assets;
  std::filesystem::create_directories(assets / "Stages");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // scene reads it.
  std::ofstream(assets / "Stages" / "stages.json") << "{ not json";
  StartAt(kGameSceneName, assets.Path());
  // Frames must go on after the failed load; a screen that needs a current stage in its update
  // would fail here.
  RunFor(0.5);
  EXPECT_TRUE(log.Contains("stage file is not valid JSON"));
  EXPECT_TRUE(log.Contains("there are no stages to play"));
  EXPECT_FALSE(Flow().IsSucceeded());
}

}  // namespace
}  // namespace dm
