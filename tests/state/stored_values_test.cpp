// The stored-value classes: their keys and defaults, the boolean rules, and writes that reach the store at once.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/services/sqlite_store.h"
#include "state/cleared_stage_level.h"
#include "state/count_from_notification.h"
#include "state/instagram_follow_button_tapped.h"
#include "state/interstitial_show_times.h"
#include "state/room_level.h"
#include "state/sound_active.h"
#include "state/total_coin.h"
#include "state/vibration_active.h"
#include "support/memory_store.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

// Runs shared checks over classes that each keep one number or flag in the key-value store. Such a
// class is reduced to a table row with its key, its default and a pair of functions that read and
// write, so one parameterized test body serves all rows of its kind. The expected keys and
// defaults are given as literals, apart from what the class declares, so a change in the class
// shows up as a mismatch. The last test swaps in the SQLite store and must put the previous store
// back.
struct IntClass {
  const char* key;
  const char* classKey;
  int classDefault;
  std::function<int()> read;
  std::function<void(int)> write;
};

// C cannot be deduced from the argument, so callers have to name it. The braces fill the struct by
// position: their order must match its fields.
template <class C>
IntClass Int(const char* key) {
  return {key, C::KEY, C::defaultValue, [] { return C::Value(); }, [](int v) { C::SetValue(v); }};
}

// GoogleTest picks up this overload for its messages; without it the parameter would be printed as
// raw bytes.
void PrintTo(const IntClass& c, std::ostream* out) { *out << c.key; }

class StoredInts : public ::testing::TestWithParam<IntClass> {
 protected:
  test::ScopedMemoryPrefs prefs;
};

TEST_P(StoredInts, KeyAndDefaultAreTheFixedOnes) {
  // A changed key would leave values saved under the old one unread, and the class would fall back
  // to its default.
  EXPECT_STREQ(GetParam().classKey, GetParam().key);
  EXPECT_EQ(GetParam().classDefault, 0);
  EXPECT_EQ(GetParam().read(), 0) << "an empty store reads the default";
}

TEST_P(StoredInts, WriteGoesToTheStoreAtOnceUnderTheKey) {
  GetParam().write(37);
  EXPECT_EQ(prefs.Store().WriteCount(), 1);
  EXPECT_EQ(prefs.Store().TypeOf(GetParam().key), KeyValueStore::Type::Int);
  EXPECT_EQ(prefs.Store().GetInt(GetParam().key, 0), 37);
  EXPECT_EQ(GetParam().read(), 37);
  // Writing past the class shows that it keeps no copy of its own: the next read gives -4, and the
  // negative number is not clamped.
  prefs.Store().SetInt(GetParam().key, -4);
  EXPECT_EQ(GetParam().read(), -4);
}

// The key becomes part of the test name, so keys must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Classes, StoredInts,
                         ::testing::Values(Int<ClearedStageLevel>("ClearedLevel"), Int<TotalCoin>("TotalCoin"),
                                           Int<RoomLevel>("RoomLevel"),
                                           Int<InterstitialShowTimes>("InterstitialShowTimes"),
                                           Int<CountFromNotification>("CountFromNotification")),
                         [](const auto& info) { return std::string(info.param.key); });

struct BoolClass {
  const char* key;
  const char* classKey;
  bool expectedDefault;
  bool classDefault;
  std::function<bool()> read;
  std::function<void(bool)> write;
};

template <class C>
BoolClass Bool(const char* key, bool expectedDefault) {
  return {key, C::KEY, expectedDefault, C::defaultValue, [] { return C::Value(); }, [](bool v) { C::SetValue(v); }};
}

void PrintTo(const BoolClass& c, std::ostream* out) { *out << c.key; }

class StoredBools : public ::testing::TestWithParam<BoolClass> {
 protected:
  test::ScopedMemoryPrefs prefs;
};

TEST_P(StoredBools, KeyAndDefaultAreTheFixedOnes) {
  EXPECT_STREQ(GetParam().classKey, GetParam().key);
  EXPECT_EQ(GetParam().classDefault, GetParam().expectedDefault);
  EXPECT_EQ(GetParam().read(), GetParam().expectedDefault);
  EXPECT_FALSE(prefs.Store().HasKey(GetParam().key)) << "reading writes nothing";
}

TEST_P(StoredBools, WritesStoreOneOrZero) {
  GetParam().write(false);
  // The fallback -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs.Store().GetInt(GetParam().key, -1), 0);
  EXPECT_FALSE(GetParam().read());
  GetParam().write(true);
  EXPECT_EQ(prefs.Store().GetInt(GetParam().key, -1), 1);
  EXPECT_TRUE(GetParam().read());
  EXPECT_EQ(prefs.Store().WriteCount(), 2);
}

TEST_P(StoredBools, OnlyAStoredOneReadsTrue) {
  // A flag is not read the way C++ converts int to bool: 5 and -1 count as false.
  const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {5, false}, {2, false}, {-1, false}};
  for (auto [stored, expected] : cases) {
    prefs.Store().SetInt(GetParam().key, stored);
    EXPECT_EQ(GetParam().read(), expected) << "stored " << stored;
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, StoredBools,
                         ::testing::Values(Bool<SoundActive>("SoundActive", true),
                                           Bool<VibrationActive>("VibrationActive", true),
                                           Bool<InstagramFollowButtonTapped>("InstagramFollowButtonTapped", false)),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(StoredBoolRules, NumbersAndFlags) {
  static_assert(StoredBoolRules::TRUE_NUM == 1 && StoredBoolRules::FALSE_NUM == 0);
  const std::pair<int, bool> readings[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {100, false}};
  for (auto [number, active] : readings) EXPECT_EQ(StoredBoolRules::isActive(number), active) << number;
  EXPECT_EQ(SoundActive::ActiveStateNum(true), 1);
  EXPECT_EQ(SoundActive::ActiveStateNum(false), 0);
}

TEST(StoredValues, ValueWriteFormIsTheSameWrite) {
  test::ScopedMemoryPrefs prefs;
  TotalCoin::Value(120);
  VibrationActive::Value(false);
  EXPECT_EQ(TotalCoin::Value(), 120);
  EXPECT_FALSE(VibrationActive::Value());
  // One write for each call with an argument; the calls without one only read.
  EXPECT_EQ(prefs.Store().WriteCount(), 2);
}

TEST(StoredValues, OnTheRealStoreTheyOutliveTheProcessStore) {
  test::TempDir dir;
  const std::shared_ptr<KeyValueStore> previous = Prefs::StorePtr();
  Prefs::SetStore(std::make_shared<SqliteStore>(dir.Path()));
  ClearedStageLevel::SetValue(8);
  SoundActive::SetValue(false);
  // The second store is a new object on the same folder, so the values must come from what was
  // saved there and not from the first store's memory.
  Prefs::SetStore(std::make_shared<SqliteStore>(dir.Path()));  // as after a restart
  EXPECT_EQ(ClearedStageLevel::Value(), 8);
  EXPECT_FALSE(SoundActive::Value());
  EXPECT_TRUE(VibrationActive::Value());
  // The store is shared through Prefs, so later code would otherwise get one in a folder made for
  // this test. The checks above are EXPECTs, which let a failing test still reach this line.
  Prefs::SetStore(previous);
}

}  // namespace
}  // namespace dm
