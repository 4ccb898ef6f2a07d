// The stage list in the game: "Day N" titles, lock states from the stored cleared level, opening,
// closing, a pick playing its level, and the item count following the remote stage order.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "config/remote_config_data_store.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/text.h"
#include "stagelist/stage_list_manager.h"
#include "state/cleared_stage_level.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Drives the whole headless game to check the list of days, from opening it to picking an entry. A
// test stores a cleared level, starts the game scene, opens the list through its button, then
// reads the grid items or taps one at its screen position. The stored level has to be written
// before the scene starts, since the locks and the level in play are checked against it. Item
// indices count from 0 while days and levels count from 1, so index 2 is Day 3.
class StageListTest : public GameFixture {
 protected:
  void Start(int cleared) {
    ClearedStageLevel::SetValue(cleared);
    StartAt("GameScene");
    RunFor(0.5);
  }
  StageListManager& Manager() {
    return *session->GetEngine().FindObject("StageListManager")->GetComponent<StageListManager>();
  }
  InfiniteVerticalGridScroll& Grid() { return *Manager()._stageList; }
  bool IsOpen() { return IsActive("StageListBg") && IsActive("StageListView"); }
  void Open() {
    Tap("BtnStageListOpen");
    Frames(2);
    ASSERT_TRUE(IsOpen());
  }
  // Returns null when no existing item has that index; callers assert on the result before they
  // tap.
  GridItem* Item(int index) {
    for (RectTransform* item : Grid().CurrentItems()) {
      auto* gridItem = item->Owner().GetComponent<GridItem>();
      if (gridItem && gridItem->Index == index) return gridItem;
    }
    return nullptr;
  }
  void TapItem(GridItem& item) {
    const auto rect = ScreenRectOf(item.Owner());
    ASSERT_TRUE(rect);
    const Vector2 centre = rect->CenterLowerLeftOrigin(static_cast<float>(Screen::Height()));
    session->Events().InjectPointerDown(centre);
    session->Events().InjectPointerUp(centre);
    Frames(2);
  }
  // Every existing item: its title, and locked exactly when its index is past `unlockedUpTo`.
  void ExpectLocks(int unlockedUpTo) {
    const auto items = Grid().CurrentItems();
    // Requires at least nine items, so an empty or short grid cannot pass by giving the loop
    // little to check.
    ASSERT_GT(items.size(), 8u);
    for (RectTransform* rect : items) {
      const GridItem& item = *rect->Owner().GetComponent<GridItem>();
      SCOPED_TRACE(item.Index);
      EXPECT_EQ(item._title->GetText(), "Day " + std::to_string(item.Index + 1));
      // With 5 as the limit, indices 0 to 5 (Day 1 to Day 6) must be open and index 6 (Day 7)
      // locked.
      const bool locked = item.Index > unlockedUpTo;
      EXPECT_EQ(item._lock->ActiveSelf(), locked);
      EXPECT_EQ(item.Interactable(), !locked);
    }
  }
};

TEST_F(StageListTest, LocksFollowTheStoredClearedLevel) {
  struct Case {
    int stored;
    int unlockedUpTo;  // the highest open index
  };
  // A value the game cannot have written opens only Day 1, as the stage flow then plays level 1.
  for (const Case c : {Case{0, 0}, Case{5, 5}, Case{12, 12}, Case{-3, 0}, Case{INT_MAX, 0}}) {
    SCOPED_TRACE(c.stored);
    Start(c.stored);
    EXPECT_FALSE(IsOpen());
    Open();
    ExpectLocks(c.unlockedUpTo);
    // Drops the old game first; otherwise the next Start would build a second session while this
    // one still exists.
    session.reset();
  }
}

TEST_F(StageListTest, ClearingLevelFiveOpensDaySixWhenTheListIsNextShown) {
  Start(4);
  Open();
  ExpectLocks(4);
  Tap("BtnStageListClose");
  Frames(2);
  ASSERT_FALSE(IsOpen());
  // The level in play is one above the stored one: 4 cleared means level 5, and solving it must
  // raise the stored value to 5.
  ASSERT_EQ(Flow().CurrentLevel(), 5);
  ASSERT_TRUE(AnswerStroke());
  RunFor(0.5);
  ASSERT_EQ(ClearedStageLevel::Value(), 5);
  Open();
  ExpectLocks(5);
}

TEST_F(StageListTest, PickingDayThreeClosesTheListAndPlaysLevelThree) {
  Start(5);
  std::vector<int> published;
  Subscription s = Manager().OnClickOne().Subscribe([&](int index) {
    published.push_back(index);
    // Runs at the moment of publishing, so it pins the order: the list is already hidden when a
    // listener gets the index.
    EXPECT_FALSE(IsOpen()) << "published before the list closed";
  });
  Open();
  GridItem* day3 = Item(2);
  ASSERT_NE(day3, nullptr);
  TapItem(*day3);
  EXPECT_EQ(published, std::vector<int>{2});
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(Flow().CurrentLevel(), 3);
  EXPECT_EQ(Flow().StageId(), Flow().GetStageIdFromLevel(3));
  EXPECT_EQ(session->GetEngine().FindObject("DayText")->GetComponent<Text>()->GetText(), "Day3");
}

TEST_F(StageListTest, ALockedDayPublishesNothingAndTheListStaysOpen) {
  Start(5);
  std::vector<int> published;
  Subscription s = Manager().OnClickOne().Subscribe([&](int index) { published.push_back(index); });
  Open();
  GridItem* day9 = Item(8);
  ASSERT_NE(day9, nullptr);
  TapItem(*day9);
  EXPECT_TRUE(published.empty());
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(Flow().CurrentLevel(), 6);
}

TEST_F(StageListTest, BackClosesTheListAndItOpensAgainWithItsItems) {
  Start(2);
  Open();
  const int existing = Grid().endViewIndex;
  EXPECT_TRUE(BackStack::Back());
  Frames(1);
  EXPECT_FALSE(IsOpen());
  // The first Back used up the list's entry, so a second one finds nothing to close.
  EXPECT_FALSE(BackStack::Back());
  Open();
  EXPECT_EQ(Grid().endViewIndex, existing);
  ExpectLocks(2);
}

TEST_F(StageListTest, TheItemCountFollowsTheStageOrderOneFrameAfterAFetch) {
  Start(0);
  RemoteConfigDataStore& config = *RemoteConfigDataStore::Instance();
  EXPECT_EQ(Grid().MaxCount, static_cast<int>(config.StageIdList.Value.size()));
  EXPECT_TRUE(log.Contains("_stageList.MaxCount: " + std::to_string(config.StageIdList.Value.size())));
  std::vector<int> ids;
  for (int i = 1; i <= 150; ++i) ids.push_back(i);
  config.StageIdList.Value = ids;
  config.OnFetched.Invoke();
  // The new count must not show within the Invoke call itself. This check relies on the starting
  // stage order not holding 150 ids.
  EXPECT_NE(Grid().MaxCount, 150);
  Frames(1);
  EXPECT_EQ(Grid().MaxCount, 150);
  EXPECT_TRUE(log.Contains("_stageList.MaxCount: 150"));
}

}  // namespace
}  // namespace dm::test
