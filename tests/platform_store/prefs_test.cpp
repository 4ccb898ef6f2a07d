// Prefs, the game's handle on its store, and the fixture that swaps in the in-memory store.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "support/memory_store.h"

namespace dm {
namespace {

// Checks the process-wide store handle: what it gives with no store set, and how stores are
// installed, removed and put back. The handle outlives a test, so it is cleared both before and
// after each one.
class PrefsHandle : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::SetStore(nullptr); }
  void TearDown() override { Prefs::SetStore(nullptr); }
};

TEST_F(PrefsHandle, ReachingTheStoreBeforeOneIsSetLogsAndStillWorks) {
  ScopedLogCapture log;
  EXPECT_FALSE(Prefs::HasStore());
  Prefs::Store().SetInt("TotalCoin", 10);
  EXPECT_EQ(Prefs::Store().GetInt("TotalCoin", 0), 10);
  EXPECT_EQ(log.Count("Prefs::Store used before a store was set"), 1);
  EXPECT_TRUE(Prefs::HasStore());
}

TEST_F(PrefsHandle, SetStoreInstallsAndRemoves) {
  auto store = std::make_shared<test::MemoryStore>();
  Prefs::SetStore(store);
  EXPECT_TRUE(Prefs::HasStore());
  EXPECT_EQ(&Prefs::Store(), store.get());
  EXPECT_EQ(Prefs::StorePtr(), store);
  Prefs::SetStore(nullptr);
  EXPECT_FALSE(Prefs::HasStore());
}

TEST_F(PrefsHandle, ScopedMemoryPrefsRestoresWhatWasThereBefore) {
  auto outer = std::make_shared<test::MemoryStore>();
  Prefs::SetStore(outer);
  {
    test::ScopedMemoryPrefs scoped;
    EXPECT_EQ(&Prefs::Store(), &scoped.Store());
    Prefs::Store().SetInt("ClearedLevel", 4);
    EXPECT_EQ(scoped.Store().WriteCount(), 1);
    {
      test::ScopedMemoryPrefs inner;
      // The inner scope starts with an empty store of its own, so the 4 is hidden until that scope
      // ends.
      EXPECT_FALSE(Prefs::Store().HasKey("ClearedLevel"));
    }
    EXPECT_EQ(Prefs::Store().GetInt("ClearedLevel", 0), 4);
  }
  EXPECT_EQ(Prefs::StorePtr(), outer);
  EXPECT_FALSE(outer->HasKey("ClearedLevel"));
  {
    // Having no store is a state to restore as well: the handle must be empty again after the
    // scope.
    Prefs::SetStore(nullptr);
    test::ScopedMemoryPrefs scoped;
  }
  EXPECT_FALSE(Prefs::HasStore());
}

}  // namespace
}  // namespace dm
