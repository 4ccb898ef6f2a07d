// The collection's own stored state: the unlocked list's text form, its reading, adding and
// storing, and the selected id stored at once and on every change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collection/collection_skin_selected.h"
#include "collection/collection_skin_unlocked_list.h"
#include "support/engine_fixture.h"
#include "support/memory_store.h"

namespace dm::test {
namespace {

// Covers the text format of the unlocked list first, through the static Parse and Join, then the
// two components against an in-memory store. Those tests seed the store, create a component, run a
// frame and compare its value with what is stored. The two differ in when they write: the list
// leaves the store alone until a new id is added, while the selection writes its default at start.
struct TextCase {
  const char* text;
  std::vector<int> ids;
};

TEST(CollectionUnlockedListTextTest, ListsOfDistinctDecimalIdsReadInOrderAndJoinBackToTheSameText) {
  const TextCase cases[] = {
      {"0", {0}}, {"0,3,5", {0, 3, 5}}, {"5,3,0", {5, 3, 0}}, {"12,-4,7", {12, -4, 7}}, {"2147483647", {2147483647}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with a stray id to show that Parse replaces the contents of the vector and does not
    // append to them.
    std::vector<int> ids{99};
    ASSERT_TRUE(CollectionSkinUnlockedList::Parse(c.text, ids));
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(CollectionSkinUnlockedList::Join(ids), c.text);
  }
  EXPECT_EQ(CollectionSkinUnlockedList::Join({}), "");
}

TEST(CollectionUnlockedListTextTest, TextOutsideTheFormatIsRefused) {
  // A minus sign is accepted but a plus is not, spaces are refused, and so is a repeated id.
  // 2147483648 is one past the largest 32-bit int, while 2147483647 still reads.
  for (const char* text : {"", ",", "0,", ",0", "0,,3", " 0", "0, 3", "0 ,3", "a", "3a", "1.5", "+3", "0;3",
                           "0,3,0", "2147483648", "99999999999"}) {
    SCOPED_TRACE(text);
    std::vector<int> ids;
    EXPECT_FALSE(CollectionSkinUnlockedList::Parse(text, ids));
  }
}

class CollectionStateTest : public EngineFixture {
 protected:
  CollectionSkinUnlockedList& MakeList(const std::string& genre = "SKIN_CHARACTER") {
    CreationBatch batch(engine);
    list = Create("CollectionSkinUnlockedList")->AddComponent<CollectionSkinUnlockedList>();
    // Set while the creation batch is open, so the key is in place before the first frame. The
    // list stores under this key plus "_UNLOCKED", the selection under the key itself.
    list->_junleKey = genre;
    return *list;
  }
  CollectionSkinSelected& MakeSelected(int defaultId = 0, const std::string& genre = "SKIN_CHARACTER") {
    CreationBatch batch(engine);
    selected = Create("CollectionSkinSelected")->AddComponent<CollectionSkinSelected>();
    selected->_junleKey = genre;
    selected->_defaultItemId = defaultId;
    return *selected;
  }
  std::string StoredList(const std::string& key = "SKIN_CHARACTER_UNLOCKED") {
    // The fallback cannot be mistaken for a list, so a missing key shows up in the comparison.
    return prefs.Store().GetString(key, "<none>");
  }

  ScopedMemoryPrefs prefs;
  CollectionSkinUnlockedList* list = nullptr;
  CollectionSkinSelected* selected = nullptr;
};

TEST_F(CollectionStateTest, NothingStoredReadsAsTheSingleIdZeroAndWritesNothingUntilAnAdd) {
  CollectionSkinUnlockedList& l = MakeList();
  Step();
  EXPECT_EQ(l.Key(), "SKIN_CHARACTER_UNLOCKED");
  EXPECT_EQ(l.Value(), std::vector<int>{0});
  EXPECT_FALSE(prefs.Store().HasKey(l.Key()));
}

TEST_F(CollectionStateTest, AddingANewIdStoresTheWholeListAndARepeatedIdChangesAndWritesNothing) {
  CollectionSkinUnlockedList& l = MakeList();
  Step();
  std::vector<int> added;
  Subscription s = l.OnAdd().Subscribe([&](const int& id) { added.push_back(id); });
  l.Add(4);
  EXPECT_EQ(StoredList(), "0,4");
  l.Add(2);
  EXPECT_EQ(StoredList(), "0,4,2");
  const int writes = prefs.Store().WriteCount();
  l.Add(4);
  // Id 0 came from the default and was not added here, yet it counts as a repeat too.
  l.Add(0);
  EXPECT_EQ(prefs.Store().WriteCount(), writes);
  EXPECT_EQ(l.Value(), (std::vector<int>{0, 4, 2}));
  EXPECT_EQ(added, (std::vector<int>{4, 2}));
}

TEST_F(CollectionStateTest, AStoredListIsReadInItsOrderAndExtendedAtItsEnd) {
  prefs.Store().SetString("HAT_UNLOCKED", "3,1");
  CollectionSkinUnlockedList& l = MakeList("HAT");
  Step();
  EXPECT_EQ(l.Value(), (std::vector<int>{3, 1}));
  // The default 0 is not merged into a stored list, so 0 is new here and goes to the end; the
  // order is that of adding, not of value.
  l.Add(0);
  EXPECT_EQ(StoredList("HAT_UNLOCKED"), "3,1,0");
  EXPECT_FALSE(prefs.Store().HasKey("SKIN_CHARACTER_UNLOCKED"));
}

TEST_F(CollectionStateTest, StoredValuesOutsideTheFormatReadAsTheDefaultWithAWarningAndStayUntilAnAdd) {
  struct Case {
    const char* name;
    void (*store)(MemoryStore&);
  };
  const Case cases[] = {
      {"not a list", [](MemoryStore& s) { s.SetString("SKIN_CHARACTER_UNLOCKED", "0,x"); }},
      {"a repeated id", [](MemoryStore& s) { s.SetString("SKIN_CHARACTER_UNLOCKED", "0,2,2"); }},
      {"an integer", [](MemoryStore& s) { s.SetInt("SKIN_CHARACTER_UNLOCKED", 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, as the previous one left "0,3" behind.
    prefs.Store().Clear();
    c.store(prefs.Store());
    CollectionSkinUnlockedList& l = MakeList();
    Step();
    EXPECT_EQ(l.Value(), std::vector<int>{0});
    EXPECT_TRUE(log.Contains("stored \"SKIN_CHARACTER_UNLOCKED\""));
    EXPECT_TRUE(prefs.Store().HasKey(l.Key())) << "the bad value is left for an add to replace";
    // The add builds on the default list, so "0,3" replaces the bad value, even where that was an
    // integer.
    l.Add(3);
    EXPECT_EQ(StoredList(), "0,3");
    engine.DestroyObject(&l.Owner());
    Step();
  }
}

TEST_F(CollectionStateTest, TheSelectionDefaultIsStoredAtOnceAndEveryChangeAfter) {
  CollectionSkinSelected& s = MakeSelected(2);
  Step();
  EXPECT_EQ(s.Value(), 2);
  EXPECT_EQ(prefs.Store().GetInt("SKIN_CHARACTER", -1), 2);
  std::vector<int> seen;
  Subscription sub = s.OnValueChanged().Subscribe([&](const int& id) { seen.push_back(id); });
  s.Set(7);
  s.Set(7);
  s.Set(1);
  EXPECT_EQ(prefs.Store().GetInt("SKIN_CHARACTER", -1), 1);
  // The leading 2 is the current value, handed over on subscribing. The second Set(7) changes
  // nothing and is not reported.
  EXPECT_EQ(seen, (std::vector<int>{2, 7, 1}));
}

TEST_F(CollectionStateTest, AStoredSelectionIsReadAndOneOfAnotherTypeGivesTheDefaultWithAWarning) {
  prefs.Store().SetInt("HAT", 5);
  CollectionSkinSelected& hat = MakeSelected(0, "HAT");
  // Read is called before any frame has run, so it fetches the stored value by itself.
  EXPECT_EQ(hat.Read(), 5);
  engine.DestroyObject(&hat.Owner());  // one instance at a time
  Step();
  prefs.Store().SetString("SKIN_CHARACTER", "5");
  CollectionSkinSelected& s = MakeSelected(3);
  Step();
  EXPECT_EQ(s.Value(), 3);
  EXPECT_TRUE(log.Contains("stored \"SKIN_CHARACTER\" is not an integer"));
  // The text "5" is not converted to a number. Unlike the list, the selection overwrites the bad
  // value with its default right away.
  EXPECT_EQ(prefs.Store().GetInt("SKIN_CHARACTER", -1), 3);
}

}  // namespace
}  // namespace dm::test
