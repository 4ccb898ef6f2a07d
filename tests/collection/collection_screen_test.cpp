// The collection screen against the pen skins: tiles following unlocks and selection, the selected
// outline, taps on unlocked and locked tiles, the tile sequence over the pages, and the ad button
// unlocking and selecting on payout and doing nothing when the ad ends without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection_fixture.h"
#include "state/prefs_utility.h"

namespace dm::test {
namespace {

using UnlockMap = SkinImageSetter::UnlockMap;

// Checks the tiles as a mirror of the skin setter. A test may seed the store, then calls Build,
// which creates the scene and runs its first frame, and afterwards taps tiles or calls the setter
// or genre directly. Looks turns the tiles into plain values, and Expected builds the same values
// from ids, an unlock map and a selection, so a single comparison covers visibility, lock,
// tappability, outline and id. Ad tests end the ad by hand through the fake network's events.
class CollectionScreenTest : public CollectionFixture {};

// Every tile's look for skins `ids`, given which are unlocked and which is selected.
std::vector<TileLook> Expected(const std::vector<int>& ids, const UnlockMap& unlocked, int selected) {
  std::vector<TileLook> looks;
  for (int id : ids) {
    // An id missing from the map counts as locked, just like one stored as false. For ids 10, 20,
    // 30 with {10: true, 30: true} and selection 30, tile 20 is locked and tile 30 is unlocked and
    // outlined.
    const auto it = unlocked.find(id);
    looks.push_back(CollectionFixture::Shown(id, it != unlocked.end() && it->second, id == selected));
  }
  return looks;
}

TEST_F(CollectionScreenTest, FirstStartOnlyTheFirstSkinIsUnlockedAndItsTileOutlined) {
  Build({0, 1, 2, 3}, {2, 2});
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}}, 0));
}

struct StoredCase {
  const char* name;
  UnlockMap stored;  // empty: nothing stored
  int selected;      // negative: nothing stored
  UnlockMap shown;
  int shownSelected;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class CollectionStoredTest : public CollectionFixture, public ::testing::WithParamInterface<StoredCase> {};

// Skins 10, 20, 30, 40, 50 over pages of 3 and 2: the tiles mirror what the store holds.
TEST_P(CollectionStoredTest, TilesMirrorTheStoredUnlocksAndSelection) {
  const StoredCase& c = GetParam();
  if (!c.stored.empty()) PrefsUtility::SaveDict(kPenSkinUnlockStatesKey, c.stored);
  if (c.selected >= 0) prefs.Store().SetInt(kPenSkinSelectedKey, c.selected);
  Build({10, 20, 30, 40, 50}, {3, 2});
  EXPECT_EQ(Looks(), Expected({10, 20, 30, 40, 50}, c.shown, c.shownSelected));
}

// The shown maps may leave out locked ids, since Expected treats a missing id as locked. In the
// shorter-list case the store knows just 10 and 20, so 30, 40 and 50 must come up locked. The last
// argument turns each name into a test name suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Stored, CollectionStoredTest,
    ::testing::Values(
        StoredCase{"NothingStored", {}, -1, {{10, true}}, 10},
        StoredCase{"SomeUnlockedOneOnTheSecondPageSelected",
                   {{10, true}, {20, false}, {30, true}, {40, true}, {50, false}}, 40,
                   {{10, true}, {30, true}, {40, true}}, 40},
        StoredCase{"StoredWhenTheListWasShorter", {{10, true}, {20, true}}, 20, {{10, true}, {20, true}}, 20},
        StoredCase{"AllUnlockedLastSelected",
                   {{10, true}, {20, true}, {30, true}, {40, true}, {50, true}}, 50,
                   {{10, true}, {20, true}, {30, true}, {40, true}, {50, true}}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionScreenTest, TappingAnUnlockedTileSelectsItsSkinStoresItAndMovesTheOutline) {
  PrefsUtility::SaveDict(kPenSkinUnlockStatesKey, UnlockMap{{0, true}, {1, false}, {2, true}});
  Build({0, 1, 2}, {3});
  TapTile(2);
  EXPECT_EQ(setter->SelectedSkinId(), 2);
  EXPECT_EQ(StoredSelection(), 2);
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}, {2, true}}, 2));
  TapTile(0);
  // StoredSelection falls back to -100, so 0 here is a value that was written.
  EXPECT_EQ(StoredSelection(), 0);
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}, {2, true}}, 0));
}

TEST_F(CollectionScreenTest, TappingALockedTileChangesNothing) {
  Build({0, 1, 2}, {3});
  TapTile(1);
  EXPECT_EQ(setter->SelectedSkinId(), 0);
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}}, 0));
  // The ad button is 20 px square and centred 20 px off the tile's centre, so it covers 10 to 30
  // px from there and a tap on the centre misses it.
  EXPECT_EQ(network->CountOf("ShowRewardedAd"), 0) << "the tile's face is not its ad button";
}

TEST_F(CollectionScreenTest, ASkinUnlockedAndSelectedElsewhereShowsAtOnce) {
  Build({0, 1, 2, 3}, {2, 2});
  setter->Unlock(3);  // as a present on the stage screen does
  // No frame is run between the unlock and this check, so the tiles have to follow the setter
  // within the call itself.
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}, {3, true}}, 0));
  setter->Select(3);
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}, {3, true}}, 3));
  // This fixture has no pager, so the test hides pages itself to choose which one takes taps.
  pages[0]->Owner().SetActive(false);  // the tile is on the second page
  TapTile(3);
  TapTile(2);
  EXPECT_EQ(setter->SelectedSkinId(), 3) << "the second page's locked tile takes no tap";
}

TEST_F(CollectionScreenTest, AnAdButtonUnlocksAndSelectsItsSkinOnlyOnceTheAdPays) {
  Build({0, 1, 2, 3}, {2, 2});
  ReadyRewardedAd();
  TapAd(1);
  EXPECT_TRUE(log.Contains("Collection OnActivated"));
  EXPECT_EQ(network->CountOf("ShowRewardedAd", kRewardUnit), 1);
  // Frames pass while the ad is up, to show that the reward event and not elapsed time triggers
  // the unlock.
  StepFrames(5);
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}}, 0)) << "nothing before the reward";
  EXPECT_FALSE(log.Contains("Collection OnActivated ShowReward"));

  RaiseReward();
  Step();
  EXPECT_TRUE(log.Contains("Collection OnActivated ShowReward"));
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}, {1, true}}, 1));
  // The stored map has an entry for each skin in the list, with the locked ones written as false.
  EXPECT_EQ(StoredUnlocks(), (UnlockMap{{0, true}, {1, true}, {2, false}, {3, false}}));
  EXPECT_EQ(StoredSelection(), 1);
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 1);
  // More frames must not log the event a second time for the same payout.
  StepFrames(5);
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 1);
}

// A way for the ad to end, given as a fixture method. A null pointer stands for an ad that is
// still showing.
struct EndCase {
  const char* name;
  void (CollectionFixture::*end)();
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class CollectionAdEndTest : public CollectionFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CollectionAdEndTest, AnAdThatEndsWithoutItsRewardLeavesTheSkinLockedAndTheSelectionAsItWas) {
  Build({0, 1, 2}, {3});
  ReadyRewardedAd();
  // Counted after Build, so writes made while the skins start up do not hide or imitate one caused
  // by the ad.
  const int writes = prefs.Store().WriteCount();
  TapAd(2);
  // Calling through a null member pointer is undefined, so the still-showing case has to skip the
  // call.
  if (GetParam().end) (this->*GetParam().end)();
  RunFor(2);
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}}, 0));
  EXPECT_EQ(prefs.Store().WriteCount(), writes) << "nothing is stored";
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 0);
  EXPECT_TRUE(log.Sink().ContainsExactly("Collection OnActivated"));
  EXPECT_FALSE(log.Contains("Collection OnActivated ShowReward"));
}

INSTANTIATE_TEST_SUITE_P(Ends, CollectionAdEndTest,
                         ::testing::Values(EndCase{"ClosedEarly", &CollectionFixture::CloseAdEarly},
                                           EndCase{"DisplayFailed", &CollectionFixture::FailAdDisplay},
                                           EndCase{"StillShowing", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// No rewarded ad is marked ready here, so the tap itself must unlock, select and log the event,
// with no reward raised and no frame run in between.
TEST_F(CollectionScreenTest, WithoutAReadyAdTheSkinIsGivenAtOnce) {
  Build({0, 1, 2}, {3});
  TapAd(2);
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}, {2, true}}, 2));
  EXPECT_EQ(StoredSelection(), 2);
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 1);
}

TEST_F(CollectionScreenTest, TheAdButtonOfAnUnlockedTileRunsTheSameFlowAndSelectsIt) {
  PrefsUtility::SaveDict(kPenSkinUnlockStatesKey, UnlockMap{{0, true}, {1, true}, {2, false}});
  Build({0, 1, 2}, {3});
  ReadyRewardedAd();
  TapAd(1);
  // Tile 1 is unlocked, so a tap on its main button would select it at once. Staying on 0 shows
  // that a tap on the ad button does not also count as one on the tile.
  EXPECT_EQ(setter->SelectedSkinId(), 0);
  RaiseReward();
  Step();
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}, {1, true}}, 1));
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 1);
}

TEST_F(CollectionScreenTest, APayoutAfterTheScreenIsGoneGivesNothingAndDoesNotFail) {
  Build({0, 1, 2}, {3});
  ReadyRewardedAd();
  TapAd(2);
  // Destroying the manager leaves the setter and tiles alive, so the checks below can still read
  // them after the late reward.
  engine.DestroyObject(&manager->Owner());
  Step();
  RaiseReward();
  StepFrames(3);
  EXPECT_FALSE(setter->UnlockedStates().at(2));
  EXPECT_EQ(setter->SelectedSkinId(), 0);
  EXPECT_EQ(analytics->CountOf(kPenSkinRwdEvent), 0);
}

struct PagesCase {
  const char* name;
  std::vector<int> pageSizes;
};

void PrintTo(const PagesCase& c, std::ostream* out) { *out << c.name; }

class CollectionPagesTest : public CollectionFixture, public ::testing::WithParamInterface<PagesCase> {};

// Five skins with ids that are not their positions: tile p of the page sequence shows skin p.
TEST_P(CollectionPagesTest, TilesInPageOrderShowTheSkinsInListOrderAndSpareTilesStayHidden) {
  const std::vector<int> ids{7, 3, 11, 5, 9};
  Build(ids, GetParam().pageSizes);
  // Must hold before the loop, which indexes both lists with the same position.
  ASSERT_EQ(genre->Tiles().size(), tiles.size());
  for (std::size_t p = 0; p < tiles.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(genre->Tiles()[p], tiles[p]) << "page order, then item order";
    if (p < ids.size()) {
      // The skin unlocked at first start is the first in the list, id 7 here, and not the one with
      // the lowest id, which is 3.
      EXPECT_EQ(LookOf(*tiles[p]), Shown(ids[p], p == 0, p == 0));
      // Each skin was built with textures of its own, so equal texture pointers prove that the
      // icon belongs to this skin.
      EXPECT_EQ(tiles[p]->_iconImage->GetSprite().texture, skins[p].CollectionIcon.texture);
    } else {
      EXPECT_FALSE(tiles[p]->Owner().ActiveSelf());
    }
  }
  // A spare tile keeps its default id 0; no map holds it, but it must stay hidden anyway.
  setter->Unlock(0);
  for (std::size_t p = ids.size(); p < tiles.size(); ++p) EXPECT_FALSE(tiles[p]->Owner().ActiveSelf()) << p;
}

// Apart from the single page of five, each layout has six tiles for five skins, so tile 5 is
// spare. With {2, 0, 4} the empty page adds nothing to the sequence and the third skin goes on the
// third page.
INSTANTIATE_TEST_SUITE_P(Pages, CollectionPagesTest,
                         ::testing::Values(PagesCase{"OnePageExactly", {5}}, PagesCase{"TwoPagesSpareTile", {3, 3}},
                                           PagesCase{"ThreeUnevenPages", {1, 3, 2}},
                                           PagesCase{"EmptyMiddlePage", {2, 0, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionScreenTest, SkinsBeyondTheTilesAreReportedAndTheTilesShowTheFirstOnes) {
  Build({0, 1, 2, 3}, {2, 1});
  EXPECT_TRUE(log.Contains("4 skins but only 3 tiles"));
  EXPECT_EQ(Looks(), Expected({0, 1, 2}, {{0, true}}, 0));
}

TEST_F(CollectionScreenTest, TapsOnEveryPageReachTheSkins) {
  PrefsUtility::SaveDict(kPenSkinUnlockStatesKey, UnlockMap{{0, true}, {1, true}, {2, true}, {3, true}});
  Build({0, 1, 2, 3}, {1, 1, 2});
  pages[0]->Owner().SetActive(false);
  pages[1]->Owner().SetActive(false);
  TapTile(3);
  EXPECT_EQ(setter->SelectedSkinId(), 3);
  pages[2]->Owner().SetActive(false);
  pages[1]->Owner().SetActive(true);
  TapTile(1);
  EXPECT_EQ(setter->SelectedSkinId(), 1);
  EXPECT_EQ(Looks(), Expected({0, 1, 2, 3}, {{0, true}, {1, true}, {2, true}, {3, true}}, 1));
}

TEST_F(CollectionScreenTest, SetUnlockStateShowsOnlyTheTilesTheMapHolds) {
  Build({0, 1, 2}, {3});
  genre->SetUnlockState({{0, true}, {2, false}});
  // Id 1 is missing from the map, so its tile is hidden but still reports its lock and its id. Id
  // 2 is present as false, which keeps it shown and locked.
  EXPECT_EQ(Looks(), (std::vector<TileLook>{Shown(0, true, true), {false, true, false, false, 1}, Shown(2, false, false)}));
}

TEST_F(CollectionScreenTest, SelectItemOutlinesOnlyTheTileWithThatId) {
  Build({4, 8, 6}, {2, 1});
  // Id 99 belongs to no tile, so that pass must clear the outline everywhere; the 4 after it shows
  // that an outline can come back.
  for (int id : {8, 6, 99, 4}) {
    SCOPED_TRACE(id);
    genre->SelectItem(id);
    for (const CollectionItem* tile : tiles) EXPECT_EQ(tile->IsSelected(), tile->ItemId == id) << tile->ItemId;
  }
}

}  // namespace
}  // namespace dm::test
