// The room's prices, badge, buy-button modes, buy flow, coin label, decorations and characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/remote_config_data_store.h"
#include "platform/ui/back_stack.h"
#include "room/room_manager.h"
#include "state/cleared_stage_level.h"
#include "support/memory_store.h"
#include "room_fixture.h"

namespace dm::test {
namespace {

// Drives the room manager through its public calls and fields and checks the button's look, the
// badge, the items, the coins and the stored level after each. Tests set the stored coins and room
// level before MakeRoom, because the room starts from them. The room level is the number of items
// bought, so the next item is level + 1 and costs a hundred times that number. Opening the room
// starts a visit, in which a purchase with coins or for an ad raises the level and refreshes the
// rest. The open button has tests of its own, which compare cleared stages with a remote
// threshold.
class RoomTest : public RoomFixture {};

TEST_F(RoomTest, PriceIsAHundredTimesTheItemNumberAndOneWithTheDebugSwitch) {
  RoomManager& r = MakeRoom();
  for (int k : {1, 2, 3, 8, 9, 40}) {
    r._forDebug = false;
    EXPECT_EQ(r.CalcNeedCoin(k), 100 * k) << k;
    r._forDebug = true;
    EXPECT_EQ(r.CalcNeedCoin(k), 1) << k;
  }
}

// One starting state and what the room must show for it; name also becomes the test's name, so it
// has to be unique and made of letters and digits.
struct ModeCase {
  const char* name;
  int coin;
  int roomLevel;
  bool badge;
  BuyLook look;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class RoomModeTest : public RoomFixture, public ::testing::WithParamInterface<ModeCase> {};

// Four items: the look of the button and the badge when the room opens.
TEST_P(RoomModeTest, OpeningShowsTheButtonModeAndBadgeForTheNextItem) {
  const ModeCase& c = GetParam();
  // Written to the store before MakeRoom, since the wallet and the room take their starting values
  // from there.
  TotalCoin::SetValue(c.coin);
  RoomLevel::SetValue(c.roomLevel);
  RoomManager& r = MakeRoom(4);
  EXPECT_EQ(badge->ActiveSelf(), c.badge) << "at start";
  r.Open();
  EXPECT_EQ(Look(), c.look);
  EXPECT_EQ(badge->ActiveSelf(), c.badge);
  EXPECT_EQ(r.RewardOn(), c.look.rewardIcon);
  // A disabled button must rest on the first frame of its normal state, not stop halfway through a
  // pulse.
  if (!c.look.interactable) {
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(RoomManager::NORMAL_STATE));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
  }
}

// With four items the next price is 100 * (level + 1). At level 1 it is 200, so 250 coins give the
// price look and 150 the ad offer. At level 4 nothing is left, and the label reads 500 for a fifth
// item that does not exist, however many coins there are.
INSTANTIATE_TEST_SUITE_P(
    Modes, RoomModeTest,
    ::testing::Values(ModeCase{"FirstItemJustAffordable", 100, 0, true, kPriceLook("100")},
                      ModeCase{"FirstItemOneShort", 99, 0, false, kRewardLook},
                      ModeCase{"SecondItemAffordable", 250, 1, true, kPriceLook("200")},
                      ModeCase{"SecondItemOutOfReach", 150, 1, false, kRewardLook},
                      ModeCase{"LastItemAffordable", 400, 3, true, kPriceLook("400")},
                      ModeCase{"AllBoughtPoor", 0, 4, false, kDisabledLook("500")},
                      ModeCase{"AllBoughtRich", 100000, 4, false, kDisabledLook("500")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, BuyingWith250AtLevelOneLeaves50AndLevelTwoAndOffersTheNextForAnAd) {
  TotalCoin::SetValue(250);
  RoomLevel::SetValue(1);
  RoomManager& r = MakeRoom(4);
  r.Open();
  ASSERT_EQ(Look(), kPriceLook("200"));
  ASSERT_TRUE(badge->ActiveSelf());

  // Item 2 costs 200, so 250 - 200 = 50 remain. Item 3 costs 300, which 50 cannot pay, so the
  // button turns to the ad offer and the badge goes out in the same call.
  r.OnBuyClicked();
  EXPECT_EQ(Coin(), 50);
  EXPECT_EQ(TotalCoin::Value(), 50);
  EXPECT_EQ(RoomLevel::Value(), 2);
  EXPECT_EQ(ItemsShown(), FirstShown(2));
  EXPECT_EQ(Look(), kRewardLook);
  EXPECT_FALSE(badge->ActiveSelf());
  // Item 2 has two markers: the effect bursts at the last one.
  const Vector3 marker = itemImages[1]->Owner().Children().back()->Transform().Position();
  const Vector3 at = effect->Transform().Position();
  EXPECT_NEAR(at.x, marker.x, 1e-3);
  EXPECT_NEAR(at.y, marker.y, 1e-3);
  EXPECT_TRUE(effect->IsPlaying());

  // The room's own label counts down over one second, never past either end, and lands on 50.
  std::vector<int> shown;
  const double start = engine.Time();
  // Runs a little past the one-second count, so that the last sample is the settled value.
  while (engine.Time() - start < 1.1) {
    Step();
    shown.push_back(std::stoi(totalText->GetText()));
  }
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 50);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]) << i;
  // The first frame must already be on the way: a label that jumps to 50 or waits at 250 fails
  // here.
  EXPECT_GT(shown.front(), 50);
  EXPECT_LT(shown.front(), 250);
  // At 60 steps a second there are about 66 samples, so this is index 29, close to the half-second
  // mark. An even count from 250 to 50 stands near 150 there, and the bounds leave 50 on either
  // side.
  const int halfway = shown[shown.size() / 2 - 4];
  EXPECT_GT(halfway, 100);
  EXPECT_LT(halfway, 200);
}

TEST_F(RoomTest, AnItemWithoutMarkerPlaysItsEffectAtTheItem) {
  TotalCoin::SetValue(100);
  RoomManager& r = MakeRoom(4);
  r.Open();
  r.OnBuyClicked();
  ASSERT_EQ(RoomLevel::Value(), 1);
  // Item 1 has index 0, and the fixture gives markers only to odd indexes, so the effect falls
  // back to the item's own position.
  const Vector3 item = itemImages[0]->Transform().Position();
  EXPECT_NEAR(effect->Transform().Position().x, item.x, 1e-3);
  EXPECT_NEAR(effect->Transform().Position().y, item.y, 1e-3);
}

TEST_F(RoomTest, TheRoomLabelAndBadgeFollowTheTotalWhileTheRoomIsClosed) {
  TotalCoin::SetValue(0);
  MakeRoom(4);
  ASSERT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(badge->ActiveSelf());
  SetCoin(120);
  EXPECT_TRUE(badge->ActiveSelf());
  // Just over the one second that the label takes to count to its new value; the badge above needs
  // no such wait.
  RunFor(1.05);
  EXPECT_EQ(totalText->GetText(), "120");
  SetCoin(40);
  EXPECT_FALSE(badge->ActiveSelf());
  RunFor(1.05);
  EXPECT_EQ(totalText->GetText(), "40");
}

TEST_F(RoomTest, RewardModeIsOfferedOncePerVisit) {
  TotalCoin::SetValue(30);
  RoomManager& r = MakeRoom(4);
  r.Open();
  ASSERT_EQ(Look(), kRewardLook);
  // No ad network runs here, so the payout comes at once.
  r.OnBuyClicked();
  EXPECT_EQ(RoomLevel::Value(), 1);
  EXPECT_EQ(Coin(), 30) << "an item had for an ad costs nothing";
  EXPECT_EQ(ItemsShown(), FirstShown(1));
  // Taking the ad item sets this flag for the rest of the visit. With 30 coins against a price of
  // 200 the button is therefore disabled, where it would otherwise offer another ad.
  EXPECT_TRUE(r.BuyReward());
  EXPECT_EQ(Look(), kDisabledLook("200"));

  // Coins coming and going during the visit never bring reward mode back.
  SetCoin(10);
  EXPECT_EQ(Look(), kDisabledLook("200"));
  r.OnBuyClicked();
  EXPECT_EQ(RoomLevel::Value(), 1) << "a disabled tap changes nothing";
  // Exactly the price of item 2 is enough; one coin less disables the button again.
  SetCoin(200);
  EXPECT_EQ(Look(), kPriceLook("200"));
  SetCoin(199);
  EXPECT_EQ(Look(), kDisabledLook("200"));

  // Closing and opening again begins a new visit, which clears the flag.
  r.Close();
  r.Open();
  EXPECT_FALSE(r.BuyReward());
  EXPECT_EQ(Look(), kRewardLook) << "a new visit offers the ad again";
}

TEST_F(RoomTest, AfterTheLastItemTheButtonIsDisabledTheBadgeHiddenAndTapsDoNothing) {
  TotalCoin::SetValue(10000);
  RoomLevel::SetValue(2);
  RoomManager& r = MakeRoom(3);
  r.Open();
  // Buys item 3, the last one, for 300. The 400 on the label below is the price of a fourth item
  // that is not in the list.
  r.OnBuyClicked();
  ASSERT_EQ(RoomLevel::Value(), 3);
  EXPECT_EQ(Coin(), 10000 - 300);
  EXPECT_EQ(Look(), kDisabledLook("400"));
  EXPECT_FALSE(badge->ActiveSelf());
  for (int tap = 0; tap < 3; ++tap) r.OnBuyClicked();
  EXPECT_EQ(RoomLevel::Value(), 3);
  EXPECT_EQ(Coin(), 10000 - 300);
  EXPECT_EQ(ItemsShown(), FirstShown(3));
}

TEST_F(RoomTest, ARewardedPayoutAtTheLastLevelGivesNothing) {
  TotalCoin::SetValue(0);
  RoomLevel::SetValue(2);
  RoomManager& r = MakeRoom(3);
  r.Open();
  ASSERT_EQ(Look(), kRewardLook);
  // Called directly, without a tap, as a payout that arrives on its own would be.
  r.GrantRewardedItem();  // the ad's payout: item 3
  ASSERT_EQ(RoomLevel::Value(), 3);
  ASSERT_EQ(ItemsShown(), FirstShown(3));
  const int warnings = log.Count("every item bought");
  // A second payout (a late one from an earlier ad) finds nothing left to give.
  r.GrantRewardedItem();
  EXPECT_EQ(RoomLevel::Value(), 3);
  EXPECT_EQ(ItemsShown(), FirstShown(3));
  EXPECT_EQ(log.Count("every item bought"), warnings + 1);
  // This is the warning of ActivateNewRoomItem for a bad item number. Its absence shows that the
  // payout was turned down before it tried to show an item.
  EXPECT_FALSE(log.Contains("there is no room item"));
}

TEST_F(RoomTest, ActivatingAnItemOutsideTheListShowsNothing) {
  RoomManager& r = MakeRoom(3);
  // Item numbers start at 1, so for three items 0 and 4 are the nearest values outside the list.
  // Each of the four calls logs one warning.
  for (int level : {0, -1, 4, 100}) {
    r.ActivateNewRoomItem(level);
    EXPECT_EQ(ItemsShown(), FirstShown(0)) << level;
  }
  EXPECT_EQ(log.Count("there is no room item"), 4);
}

// A level as found in the store and the level the room must act on, which is the stored one
// limited to 0..3.
struct StoredLevelCase {
  const char* name;
  int stored;
  int playedAs;
};

void PrintTo(const StoredLevelCase& c, std::ostream* out) { *out << c.name; }

class RoomStoredLevelTest : public RoomFixture, public ::testing::WithParamInterface<StoredLevelCase> {};

TEST_P(RoomStoredLevelTest, AStoredLevelOutsideTheListIsPlayedAsItsNearestEndWithOneWarning) {
  const StoredLevelCase& c = GetParam();
  TotalCoin::SetValue(1000);
  RoomLevel::SetValue(c.stored);
  // The one decoration has no upper bound and appears from level 2 on, so it shows whether
  // decorations use the limited level too.
  RoomManager& r = MakeRoom(3, {{2, -1, {}}});
  EXPECT_EQ(ItemsShown(), FirstShown(c.playedAs));
  EXPECT_EQ(r.RoomLevelNow(), c.playedAs);
  EXPECT_EQ(room->_visibles[0].Item->ActiveSelf(), c.playedAs >= 2);
  SetCoin(999);  // the badge and button follow the change, without a new warning
  EXPECT_EQ(log.Count("stored \"RoomLevel\""), 1);
  EXPECT_TRUE(log.Contains(std::to_string(c.stored) + " is outside 0..3"));
  EXPECT_EQ(RoomLevel::Value(), c.stored) << "the bad value is left in the store until a purchase";

  r.Open();
  r.OnBuyClicked();
  if (c.playedAs < 3) {
    // A stored -5 is played as 0, so the purchase is item 1 for 100: 999 - 100 = 899 coins, and
    // the store now holds 1, not -4.
    EXPECT_EQ(RoomLevel::Value(), c.playedAs + 1);
    EXPECT_EQ(Coin(), 999 - 100 * (c.playedAs + 1));
  } else {
    // A stored 9 counts as all three items bought, so the tap sells nothing and the store keeps
    // its 9.
    EXPECT_EQ(RoomLevel::Value(), c.stored);
    EXPECT_EQ(Coin(), 999);
    EXPECT_EQ(Look(), kDisabledLook("400"));
  }
}

// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Levels, RoomStoredLevelTest,
                         ::testing::Values(StoredLevelCase{"Negative", -5, 0}, StoredLevelCase{"PastTheLast", 9, 3},
                                           StoredLevelCase{"FarPast", 2147483647, 3},
                                           StoredLevelCase{"FarNegative", -2147483647 - 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VisibleCase {
  int start;
  int end;
  std::vector<bool> shownAtLevels0To5;
};

// Both ends of the range count: {2, 3} shows at levels 2 and 3. Any negative end means no upper
// bound, not just -1, and a start above the end, as in {4, 2}, never shows.
TEST(RoomVisibleSet, ShownWithinItsRangeAndWithoutUpperBoundForANegativeEnd) {
  const VisibleCase cases[] = {
      {2, 3, {false, false, true, true, false, false}},
      {2, -1, {false, false, true, true, true, true}},
      {0, 0, {true, false, false, false, false, false}},
      {0, -5, {true, true, true, true, true, true}},
      {4, 2, {false, false, false, false, false, false}},
  };
  for (const VisibleCase& c : cases) {
    RoomManager::VisibleSet set{c.start, c.end, {}};
    for (int level = 0; level <= 5; ++level) {
      EXPECT_EQ(set.IsVisibleAt(level), c.shownAtLevels0To5[static_cast<std::size_t>(level)])
          << "start " << c.start << " end " << c.end << " level " << level;
    }
  }
}

TEST_F(RoomTest, DecorationsFollowTheRoomLevelAtStartAndAtEachPurchase) {
  TotalCoin::SetValue(100000);
  RoomLevel::SetValue(1);
  RoomManager& r = MakeRoom(5, {{2, 3, {}}, {2, -1, {}}, {0, 1, {}}});
  auto shown = [&] {
    std::vector<bool> out;
    for (const auto& set : r._visibles) out.push_back(set.Item->ActiveSelf());
    return out;
  };
  // One row for each level from 1 to 5 and one column for each decoration, so level n is row n -
  // 1. At level 4 the first set {2, 3} has ended, the open {2, -1} stays, and {0, 1} is long gone.
  const std::vector<std::vector<bool>> expected = {
      {false, false, true},  // level 1
      {true, true, false},   // 2
      {true, true, false},   // 3
      {false, true, false},  // 4
      {false, true, false},  // 5
  };
  EXPECT_EQ(shown(), expected[0]);
  r.Open();
  // The four purchases cost 200 + 300 + 400 + 500 = 1400, so the 100000 coins never run short.
  for (int level = 2; level <= 5; ++level) {
    r.OnBuyClicked();
    ASSERT_EQ(RoomLevel::Value(), level);
    EXPECT_EQ(shown(), expected[static_cast<std::size_t>(level - 1)]) << level;
  }
}

TEST_F(RoomTest, EveryOpeningPlacesOneCharacterAndClosingRemovesIt) {
  RoomManager& r = MakeRoom(3);
  auto charactersUnder = [&](SceneObject* spot) { return spot->Children().size(); };
  std::vector<std::string> seen;
  for (int visit = 0; visit < 30; ++visit) {
    r.Open();
    ASSERT_TRUE(r.roomCharacter) << visit;
    SceneObject* character = r.roomCharacter.Get();
    EXPECT_TRUE(character->ActiveInHierarchy());
    // Counts the children of both spots together, so a character left over from an earlier visit
    // would be noticed.
    EXPECT_EQ(charactersUnder(spots[0]) + charactersUnder(spots[1]), 1u);
    const bool onB = &character->Parent()->Transform() == &spots[1]->Transform();
    if (onB) {
      EXPECT_NE(character->Name(), "Dog") << "spot B takes only the cat and the bunny";
    }
    seen.push_back(character->Name() + (onB ? "B" : "A"));
    // A Ref turns false once its object is destroyed, which lets the test check the object after
    // Close without touching a dead pointer.
    Ref<SceneObject> placed = character;
    r.Close();
    EXPECT_FALSE(placed) << "closing destroys the character";
    EXPECT_FALSE(r.roomCharacter);
    Step();
  }
  // Sorting puts equal entries side by side, as std::unique needs. Five different entries are
  // possible: three characters at spot A and two at spot B.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_GE(seen.size(), 3u) << "thirty visits see more than a couple of places and characters";
}

TEST_F(RoomTest, ReopeningReplacesTheCharacter) {
  RoomManager& r = MakeRoom(3);
  r.Open();
  // Holds the first character by Ref, so the second Open, with no Close between, can be seen to
  // destroy it.
  Ref<SceneObject> first = r.roomCharacter;
  r.Open();
  EXPECT_FALSE(first);
  EXPECT_TRUE(r.roomCharacter);
}

TEST_F(RoomTest, EmptyCharacterListsLeaveTheRoomWithoutACharacter) {
  RoomManager& r = MakeRoom(3);
  // First both spots exist but have nobody to place, then there are no spots at all. A random pick
  // from either empty list must be skipped, and the room must still open.
  r.roomCharacterPositionList[0].characterTemplates.clear();
  r.roomCharacterPositionList[1].characterTemplates.clear();
  r.Open();
  EXPECT_FALSE(r.roomCharacter);
  r.roomCharacterPositionList.clear();
  r.Open();
  EXPECT_FALSE(r.roomCharacter);
  EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(RoomTest, BackClosesTheOpenRoomLikeItsCloseButton) {
  RoomManager& r = MakeRoom(3);
  // The close action calls the same Close as the tests above, so going back also hides the items
  // and removes the character.
  panel->AddComponent<ClosablePanel>()->SetCloseAction([&r] { r.Close(); });
  r.Open();
  ASSERT_TRUE(BackStack::IsOpen(*panel->GetComponent<ClosablePanel>()));
  EXPECT_TRUE(BackStack::Back());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(items->ActiveSelf());
  EXPECT_FALSE(r.roomCharacter);
  EXPECT_FALSE(BackStack::Back()) << "nothing else is open";
}

struct OpenButtonCase {
  int cleared;
  float firstShow;
  bool shown;
};

// The button shows when cleared + 1 >= threshold. With 10 cleared, 11 reaches both 11 and 10.5;
// with 0 cleared, 1 misses 1.5, so the threshold must not be cut to a whole number. With
// 2147483647 cleared, adding one in int would overflow, and the button must still show.
TEST_F(RoomTest, TheOpenButtonShowsOnceClearedLevelPlusOneReachesTheRemoteThreshold) {
  auto* config = Create("RemoteConfig")->AddComponent<RemoteConfigDataStore>();
  RoomManager& r = MakeRoom(3);
  const OpenButtonCase cases[] = {
      {9, 11, false}, {10, 11, true},   {11, 11, true},           {0, 1, true},   {0, 1.5f, false},
      {10, 10.5f, true}, {-5, 11, false}, {2147483647, 11, true}, {0, -3, true}, {50, 1e9f, false},
  };
  for (const OpenButtonCase& c : cases) {
    ClearedStageLevel::SetValue(c.cleared);
    config->RoomBtnFirstShow.Value = c.firstShow;
    r.ShowOpenBtnIfneed();
    EXPECT_EQ(r._roomOpenBtn->Owner().ActiveSelf(), c.shown) << "cleared " << c.cleared << " first " << c.firstShow;
  }
  EXPECT_TRUE(log.Contains("roomfirst: 10.5"));
  EXPECT_TRUE(log.Contains("cleared: 2147483647"));
}

TEST_F(RoomTest, BeforeTheFirstFetchTheButtonIsCheckedAgainShortlyAfterIt) {
  ClearedStageLevel::SetValue(4);
  // Created before the room, so that the config is there when the room's Start runs.
  auto* config = Create("RemoteConfig")->AddComponent<RemoteConfigDataStore>();
  RoomManager& r = MakeRoom(3);
  ASSERT_FALSE(r._roomOpenBtn->Owner().ActiveSelf()) << "the built-in threshold is level 11";
  // With 4 cleared, 4 + 1 = 5 misses the built-in 11 but just reaches this new threshold.
  config->RoomBtnFirstShow.Value = 5;
  config->OnFetched.Invoke();
  EXPECT_FALSE(r._roomOpenBtn->Owner().ActiveSelf()) << "not inside the fetch's own turn";
  // The check comes shortly after the fetch event, so game time has to move on before the button
  // appears.
  RunFor(0.1);
  EXPECT_TRUE(r._roomOpenBtn->Owner().ActiveSelf());
}

}  // namespace
}  // namespace dm::test
