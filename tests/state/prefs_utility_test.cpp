// PrefsUtility: lists and maps as Base64 CBOR text, the trailing-zero rule, defaults left untouched, bad text.
#include "state/prefs_utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "state/base64.h"
#include "support/memory_store.h"

namespace dm {
namespace {

using SkinStates = std::map<int, bool>;

// Checks how values are turned into text for the key-value store and read back. Saving encodes a
// value as CBOR in a zero-padded buffer and stores that as Base64; loading decodes the text, reads
// the first CBOR value and ignores the rest. When the key is absent or the text cannot be read as
// the wanted type, the caller gets the value of its default, and the default object itself stays
// as it was. The later tests use the Base64 functions to build and take apart stored text, so they
// depend on the codec tests holding.
TEST(Base64, KnownTextsBothWays) {
  // The last pair reaches the two symbols at the end of the alphabet: FB FF splits into the
  // six-bit groups 62, 63 and 60, which give +, / and 8, then one = for the missing third byte.
  const std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
  for (const auto& [plain, text] : cases) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(EncodeBase64(bytes), text);
    EXPECT_EQ(DecodeBase64(text), bytes) << text;
  }
}

TEST(Base64, EveryByteValueRoundTrips) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(255 - i));
  // The remainders by 3 are 1, 2, 0 and 1, so endings with two, one and no padding characters are
  // covered; only the length 256 includes byte value 0.
  for (size_t length : {253u, 254u, 255u, 256u}) {
    const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(length));
    EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << length;
  }
}

TEST(Base64, RejectsWhatIsNotBase64) {
  // Covers missing or excess padding, padding before the end, characters outside the alphabet,
  // white space including a final newline, and the - and _ of the URL-safe variant. The decoder
  // skips nothing: one bad character refuses the whole text.
  for (const char* text : {"Zg=", "Zg", "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v!A==", "Zm 9v", "Zm9v\n", "Zm-_"}) {
    EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
  }
}

class PrefsUtilityTest : public ::testing::Test {
 protected:
  test::ScopedMemoryPrefs prefs;
  ScopedLogCapture log;
};

TEST_F(PrefsUtilityTest, SerializePadsItsBufferWithZeroBytes) {
  const SkinStates states = {{0, true}, {1, false}, {4, false}};
  // Int keys cannot be JSON object names, so the map becomes an array of pairs: one byte for the
  // outer array and three for each entry, 10 bytes here.
  const std::vector<std::uint8_t> cbor = nlohmann::json::to_cbor(nlohmann::json(states));
  const auto bytes = DecodeBase64(PrefsUtility::Serialize(states));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), PrefsUtility::BUFFER_START_SIZE);
  ASSERT_GT(bytes->size(), cbor.size());
  EXPECT_TRUE(std::equal(cbor.begin(), cbor.end(), bytes->begin()));
  EXPECT_TRUE(std::all_of(bytes->begin() + static_cast<long>(cbor.size()), bytes->end(), [](auto b) { return b == 0; }));

  // A value larger than the first buffer doubles it, still with a zero tail.
  const std::vector<int> big(40, 1000);
  // Forty times 1000 takes 122 bytes: two for the array header and three for each number. The test
  // needs this to be more than one start size and less than two.
  const auto bigBytes = DecodeBase64(PrefsUtility::Serialize(big));
  ASSERT_TRUE(bigBytes);
  EXPECT_EQ(bigBytes->size(), 2 * PrefsUtility::BUFFER_START_SIZE);
  EXPECT_EQ(bigBytes->back(), 0);
}

TEST_F(PrefsUtilityTest, SavedMapsAndListsComeBackDespiteTheZeroTail) {
  const SkinStates states = {{0, true}, {3, false}, {7, true}, {-2, false}};
  PrefsUtility::SaveDict("PenSkinUnlocked", states);
  // The entry 99 would show up in the result if loading added to the default instead of replacing
  // it.
  SkinStates loaded = {{99, true}};
  EXPECT_EQ(PrefsUtility::LoadDict("PenSkinUnlocked", loaded), states);

  const std::map<std::string, int> named = {{"a", 1}, {"b\"", -2}};
  PrefsUtility::SaveDict("Named", named);
  std::map<std::string, int> namedDefault;
  EXPECT_EQ(PrefsUtility::LoadDict("Named", namedDefault), named);

  const std::vector<std::vector<int>> nested = {{1, 2}, {}, {3}};
  PrefsUtility::SaveList("Nested", nested);
  std::vector<std::vector<int>> nestedDefault;
  EXPECT_EQ(PrefsUtility::LoadList("Nested", nestedDefault), nested);

  const std::vector<std::string> words = {"Day 1", "", "\xE3\x81\x8A"};
  PrefsUtility::SaveList("Words", words);
  std::vector<std::string> wordsDefault = {"x"};
  EXPECT_EQ(PrefsUtility::LoadList("Words", wordsDefault), words);

  SkinStates empty;
  PrefsUtility::SaveDict("Empty", empty);
  SkinStates emptyDefault = {{1, true}};
  EXPECT_TRUE(PrefsUtility::LoadDict("Empty", emptyDefault).empty()) << "an empty stored map is a value too";

  EXPECT_EQ(prefs.Store().TypeOf("PenSkinUnlocked"), KeyValueStore::Type::String);
  EXPECT_EQ(log.Count("Load"), 0);
}

TEST_F(PrefsUtilityTest, ReadsOneValueAndIgnoresWhateverFollows) {
  const SkinStates states = {{2, true}};
  std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(nlohmann::json(states));
  bytes.resize(bytes.size() + 300, 0);
  EXPECT_EQ(PrefsUtility::Deserialize<SkinStates>(EncodeBase64(bytes)), states);
  // The map takes four bytes, so offset 5 is just after the first zero of the tail.
  bytes.insert(bytes.begin() + 5, {0x81, 0x01});  // a second value after the first is ignored too
  EXPECT_EQ(PrefsUtility::Deserialize<SkinStates>(EncodeBase64(bytes)), states);
  EXPECT_EQ(PrefsUtility::Deserialize<SkinStates>(""), std::nullopt) << "empty text is no value";
  EXPECT_TRUE(log.Sink().Lines().empty());
}

TEST_F(PrefsUtilityTest, AnAbsentKeyGivesTheDefaultsValueAndLeavesTheDefaultAlone) {
  SkinStates defaults = {{0, true}, {1, false}};
  SkinStates result = PrefsUtility::LoadDict("PenSkinUnlocked", defaults);
  EXPECT_EQ(result, defaults);
  result[1] = true;
  EXPECT_FALSE(defaults.at(1)) << "the result is the caller's own; changing it leaves the default as it was";

  std::vector<int> list = {0};
  std::vector<int> loadedList = PrefsUtility::LoadList("SKIN_LIST", list);
  EXPECT_EQ(loadedList, list);
  loadedList.push_back(3);
  EXPECT_EQ(list, std::vector<int>{0});
  // Falling back must not save the default, or a key would look stored after a mere read.
  EXPECT_FALSE(prefs.Store().HasKey("PenSkinUnlocked"));
  EXPECT_FALSE(prefs.Store().HasKey("SKIN_LIST"));
}

TEST_F(PrefsUtilityTest, AStoredValueComesBackAsANewObjectAndTheDefaultStaysUntouched) {
  PrefsUtility::SaveDict("PenSkinUnlocked", SkinStates{{5, true}});
  SkinStates defaults = {{0, true}};
  // The result has no key 0: loading does not merge, so a caller that wants missing ids filled in
  // has to add them itself.
  const SkinStates result = PrefsUtility::LoadDict("PenSkinUnlocked", defaults);
  EXPECT_EQ(result, (SkinStates{{5, true}}));
  EXPECT_EQ(defaults, (SkinStates{{0, true}}));

  PrefsUtility::SaveList("Words", std::vector<std::string>{"a"});
  std::vector<std::string> wordsDefault = {"x", "y"};
  EXPECT_EQ(PrefsUtility::LoadList("Words", wordsDefault), std::vector<std::string>{"a"});
  EXPECT_EQ(wordsDefault, (std::vector<std::string>{"x", "y"}));
}

// The pen-skin unlock map: a map stored by an older skin list is merged over the default built from
// the current, longer list; every id the stored map lacks comes in locked. Loading into the default
// would leave nothing to merge and lose the new skins.
TEST_F(PrefsUtilityTest, AShorterStoredMapMergesOverALongerDefault) {
  struct Case {
    const char* name;
    SkinStates stored;
    SkinStates expected;
  };
  const SkinStates defaults = {{0, true}, {1, false}, {2, false}, {3, false}};
  const Case cases[] = {
      {"older list, one skin won", {{0, true}, {1, true}}, {{0, true}, {1, true}, {2, false}, {3, false}}},
      {"first skin missing comes in locked", {{2, true}}, {{0, false}, {1, false}, {2, true}, {3, false}}},
      {"ids the list no longer has stay", {{0, true}, {9, true}}, {{0, true}, {1, false}, {2, false}, {3, false}, {9, true}}},
      {"empty stored map", {}, {{0, false}, {1, false}, {2, false}, {3, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrefsUtility::SaveDict("PenSkinUnlocked", c.stored);
    SkinStates defaultMap = defaults;
    SkinStates merged = PrefsUtility::LoadDict("PenSkinUnlocked", defaultMap);
    for (const auto& [id, unlocked] : defaultMap) {
      (void)unlocked;
      // Inserts only where the id is absent, so a stored true survives. For the stored map {2:
      // true}, ids 0, 1 and 3 come in as false, even though the default has 0 as true.
      merged.try_emplace(id, false);
    }
    EXPECT_EQ(merged, c.expected);
    EXPECT_EQ(defaultMap, defaults) << "the default map is never written to";
  }
}

TEST_F(PrefsUtilityTest, BadStoredTextGivesTheUntouchedDefaultAndAWarning) {
  std::string deep(20000, '\x81');  // arrays inside arrays, far deeper than any stored value
  deep += '\x00';
  const std::vector<std::uint8_t> deepBytes(deep.begin(), deep.end());
  // Some of these are valid CBOR of the wrong shape: the zero bytes, for one, start with the
  // number 0. The key 4294967296 is 2 to the 32nd, which a plain narrowing to 32 bits would turn
  // into 0, a believable id. Passing json to Serialize allows keys that a SkinStates could not
  // hold.
  const std::pair<const char*, std::string> cases[] = {
      {"not Base64", "this is not base64!"},
      {"not CBOR", EncodeBase64(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF})},
      {"truncated CBOR", EncodeBase64(std::vector<std::uint8_t>{0x83, 0x01, 0x02})},
      {"all zero bytes", "AAAAAAAA"},
      {"a string, not a map", PrefsUtility::Serialize(std::string("hello"))},
      {"a list of strings, not a map", PrefsUtility::Serialize(std::vector<std::string>{"a", "b"})},
      {"empty text", ""},
      {"nested too deep", EncodeBase64(deepBytes)},
      // Numbers no int can hold: converting them would be undefined, so the map is not read.
      {"a key far beyond int", PrefsUtility::Serialize(nlohmann::json::array({nlohmann::json::array({-1.9e230, true})}))},
      {"a key just past int", PrefsUtility::Serialize(nlohmann::json::array({nlohmann::json::array({2147483648.0, true})}))},
      {"an integer key past int", PrefsUtility::Serialize(nlohmann::json::array({nlohmann::json::array({4294967296LL, true})}))},
      {"a key beyond int in a longer entry",
       PrefsUtility::Serialize(nlohmann::json::array({nlohmann::json::array({1e100, true, 3})}))},
      {"a key that is not a number", PrefsUtility::Serialize(nlohmann::json::array({nlohmann::json::array({NAN, true})}))},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // The log must be emptied for each case, because exactly one line is expected below.
    log.Sink().Clear();
    prefs.Store().SetString("PenSkinUnlocked", text);
    SkinStates defaults = {{0, true}, {1, false}};
    const SkinStates original = defaults;
    const SkinStates result = PrefsUtility::LoadDict("PenSkinUnlocked", defaults);
    EXPECT_EQ(result, original);
    EXPECT_EQ(defaults, original);
    // Empty text warns here as well, though Deserialize on its own stays silent about it. The
    // count is an ASSERT because the next lines index into the log.
    ASSERT_EQ(log.Sink().Lines().size(), 1u);
    EXPECT_EQ(log.Sink().Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("LoadDict: cannot read \"PenSkinUnlocked\"")) << log.Sink().Lines()[0].message;
  }
}

TEST_F(PrefsUtilityTest, ListNumbersMustFitTheElementType) {
  using nlohmann::json;
  // Neither default equals a list that a successful read below should give, so a fallback cannot
  // be mistaken for one.
  const std::vector<int> intDefault{7};
  const std::vector<float> floatDefault{0.5f};
  struct Case {
    const char* name;
    json stored;
    std::vector<int> ints;      // what LoadList<std::vector<int>> gives
    std::vector<float> floats;  // what LoadList<std::vector<float>> gives
  };
  // One number that does not fit rejects the whole list: 1 and 3e9 read as ints give the default 7
  // alone, not a list with just the 1. The same text read as floats succeeds, as 3e9 is far below
  // the float limit. 2 to the 40th is a power of two, so a float holds it exactly.
  const Case cases[] = {
      {"in range", json::array({1, -2, 3}), {1, -2, 3}, {1.f, -2.f, 3.f}},
      {"fractions truncate toward zero for ints", json::array({2.9, -2.9}), {2, -2}, {2.9f, -2.9f}},
      {"the int limits themselves", json::array({2147483647, -2147483648LL}), {2147483647, -2147483647 - 1},
       {2147483647.f, -2147483648.f}},
      {"past int, inside float", json::array({1, 3e9}), intDefault, {1.f, 3e9f}},
      {"past float", json::array({1, 1e300}), intDefault, floatDefault},
      {"unsigned past int", json::array({json(std::uint64_t{1} << 40)}), intDefault, {1099511627776.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.Store().SetString("List", PrefsUtility::Serialize(c.stored));
    EXPECT_EQ(PrefsUtility::LoadList("List", intDefault), c.ints);
    EXPECT_EQ(PrefsUtility::LoadList("List", floatDefault), c.floats);
  }
}

TEST_F(PrefsUtilityTest, DeserializeWarnsOnBadTextButNotOnEmptyText) {
  EXPECT_EQ(PrefsUtility::Deserialize<std::vector<int>>("%%%%"), std::nullopt);
  EXPECT_EQ(log.Count("Deserialize: stored text is not Base64"), 1);
  EXPECT_EQ(PrefsUtility::Deserialize<std::vector<int>>(""), std::nullopt);
  // Still one line in total, so the empty text added none.
  EXPECT_EQ(log.Sink().Lines().size(), 1u);
}

TEST_F(PrefsUtilityTest, SaveDictLogsTheKeysOfTheMap) {
  PrefsUtility::SaveDict("PenSkinUnlocked", SkinStates{{3, false}, {1, true}, {2, true}});
  PrefsUtility::SaveDict("Named", std::map<std::string, bool>{{"b", true}, {"a", false}});
  PrefsUtility::SaveDict("Empty", SkinStates{});
  // Keys appear in the map's sorted order, not the order 3, 1, 2 of the initializer; string keys
  // are quoted, and the bool values are left out.
  EXPECT_TRUE(log.Sink().ContainsExactly("SaveDict: [1, 2, 3]"));
  EXPECT_TRUE(log.Sink().ContainsExactly("SaveDict: [\"a\", \"b\"]"));
  EXPECT_TRUE(log.Sink().ContainsExactly("SaveDict: []"));
  EXPECT_EQ(log.Sink().Lines()[0].level, LogLevel::Info);
}

}  // namespace
}  // namespace dm
