// The typed behaviour every key-value store must share: the SQLite store, its in-memory form and the test fake.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>

#include "platform/services/sqlite_store.h"
#include "support/memory_store.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using Type = KeyValueStore::Type;

struct StoreKind {
  const char* name;
  // Receives the fixture's directory so that a store on disk has somewhere to live; the in-memory
  // kinds ignore it.
  std::function<std::shared_ptr<KeyValueStore>(const test::TempDir&)> make;
};

void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class StoreContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { store = GetParam().make(dir); }
  // Declared before the store, so it is destroyed after it and a store on disk closes while its
  // directory object still exists.
  test::TempDir dir;
  std::shared_ptr<KeyValueStore> store;
};

// The defaults are unusual values, so a store that answered with zero or an empty string would be
// caught.
TEST_P(StoreContract, AbsentKeysReadAsTheirDefaults) {
  EXPECT_FALSE(store->HasKey("Missing"));
  EXPECT_EQ(store->GetInt("Missing", -7), -7);
  EXPECT_EQ(store->GetFloat("Missing", 2.5f), 2.5f);
  EXPECT_EQ(store->GetString("Missing", "fallback"), "fallback");
  EXPECT_EQ(store->TypeOf("Missing"), std::nullopt);
  EXPECT_TRUE(store->Keys().empty());
}

TEST_P(StoreContract, ValuesComeBackWithTheirTypes) {
  struct Case {
    const char* key;
    std::function<void(KeyValueStore&)> write;
    Type type;
    // Takes a const store, which keeps the checks to reading; the generic lambdas below fit both
    // this signature and the writing one.
    std::function<void(const KeyValueStore&)> check;
  };
  // Bytes outside ASCII have to come back exactly as they went in, with no conversion on the way.
  const std::string unicode = "Day 3 \xE3\x81\x8A\xE7\xB5\xB5\xE6\x8F\x8F\xE3\x81\x8D";
  const std::vector<Case> cases = {
      {"Zero", [](auto& s) { s.SetInt("Zero", 0); }, Type::Int, [](auto& s) { EXPECT_EQ(s.GetInt("Zero", 9), 0); }},
      {"Max", [](auto& s) { s.SetInt("Max", std::numeric_limits<int>::max()); }, Type::Int,
       [](auto& s) { EXPECT_EQ(s.GetInt("Max", 0), std::numeric_limits<int>::max()); }},
      {"Min", [](auto& s) { s.SetInt("Min", std::numeric_limits<int>::min()); }, Type::Int,
       [](auto& s) { EXPECT_EQ(s.GetInt("Min", 0), std::numeric_limits<int>::min()); }},
      {"Volume", [](auto& s) { s.SetFloat("Volume", 0.1f); }, Type::Float,
       [](auto& s) { EXPECT_EQ(s.GetFloat("Volume", 0), 0.1f); }},
      {"Tiny", [](auto& s) { s.SetFloat("Tiny", -1.5e-30f); }, Type::Float,
       [](auto& s) { EXPECT_EQ(s.GetFloat("Tiny", 0), -1.5e-30f); }},
      {"Empty", [](auto& s) { s.SetString("Empty", ""); }, Type::String,
       [](auto& s) { EXPECT_EQ(s.GetString("Empty", "x"), ""); }},
      {"Text", [&](auto& s) { s.SetString("Text", unicode); }, Type::String,
       [&](auto& s) { EXPECT_EQ(s.GetString("Text", ""), unicode); }},
      // Keys are data, never SQL: quotes and statement separators are stored like any other text.
      {"'; DROP TABLE prefs; --", [](auto& s) { s.SetString("'; DROP TABLE prefs; --", "it's \"quoted\""); },
       Type::String, [](auto& s) { EXPECT_EQ(s.GetString("'; DROP TABLE prefs; --", ""), "it's \"quoted\""); }},
  };
  // Everything is written before anything is checked, so a write that disturbed another key would
  // show.
  for (const Case& c : cases) c.write(*store);
  for (const Case& c : cases) {
    // Names the key in failure messages, which otherwise would all point at the same shared lines.
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(store->HasKey(c.key));
    EXPECT_EQ(store->TypeOf(c.key), c.type);
    c.check(*store);
  }
  // The eight keys are distinct, so a smaller or larger count means that some were merged or
  // added.
  EXPECT_EQ(store->Keys().size(), cases.size());
}

TEST_P(StoreContract, AKeyReadWithAnotherTypeGivesTheDefault) {
  store->SetInt("Coins", 12);
  // Text that would parse as the number 12, to show that the stored type decides and no conversion
  // is tried.
  store->SetString("Name", "12");
  EXPECT_EQ(store->GetString("Coins", "none"), "none");
  EXPECT_EQ(store->GetFloat("Coins", -1.f), -1.f);
  // Gives -1 and not 12, although the text holds digits only.
  EXPECT_EQ(store->GetInt("Name", -1), -1);
}

TEST_P(StoreContract, OverwriteReplacesValueAndType) {
  store->SetInt("Level", 3);
  store->SetInt("Level", 4);
  EXPECT_EQ(store->GetInt("Level", 0), 4);
  store->SetString("Level", "five");
  EXPECT_EQ(store->TypeOf("Level"), Type::String);
  // The earlier 4 must not shine through once the key holds a string; the int read falls back to
  // its default.
  EXPECT_EQ(store->GetInt("Level", -1), -1);
  EXPECT_EQ(store->GetString("Level", ""), "five");
  // One entry after three writes: the change of type replaced the row and did not add a second
  // one.
  ASSERT_EQ(store->Keys().size(), 1u);
  EXPECT_EQ(store->Keys()[0], std::make_pair(std::string("Level"), Type::String));
}

// Written as b, a, c and listed as a, b, c, so the order comes from the keys and not from the time
// of writing.
TEST_P(StoreContract, KeysListsEveryKeyInOrder) {
  store->SetInt("b", 1);
  store->SetFloat("a", 1.f);
  store->SetString("c", "1");
  const std::vector<std::pair<std::string, Type>> expected = {{"a", Type::Float}, {"b", Type::Int}, {"c", Type::String}};
  EXPECT_EQ(store->Keys(), expected);
}

// Tests added to the contract run against all three kinds, which keeps the fake used elsewhere in
// step with the real store. Each lambda returns a shared pointer that converts to the interface
// type.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(
        StoreKind{"Sqlite", [](const test::TempDir& d) { return std::make_shared<SqliteStore>(d.Path()); }},
        StoreKind{"SqliteInMemory", [](const test::TempDir&) { return std::shared_ptr<KeyValueStore>(SqliteStore::InMemory()); }},
        StoreKind{"MemoryFake", [](const test::TempDir&) { return std::make_shared<test::MemoryStore>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm
