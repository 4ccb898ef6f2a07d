// The ad unit record: index bounds of the rewarded ids, empty ids, and reading them from the settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/ad_units.h"
#include "platform/settings.h"

namespace dm::test {
namespace {

TEST(AdUnitsTest, HasRewaredHoldsOnlyForIndicesOfNonEmptyIds) {
  const AdUnits units("i", std::vector<std::string>{"r0", "", "r2"}, "b");
  struct Case {
    int index;
    bool expected;
  };
  // Index 1 lies inside the list but its id is empty, 3 is the first index past the end, and
  // negative indices must be refused before the list is touched.
  const Case cases[] = {{-1, false}, {0, true}, {1, false}, {2, true}, {3, false}, {5, false}, {-100, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(units.HasRewared(c.index), c.expected) << "index " << c.index;
    // Rewarded must agree with HasRewared on every index: an index without a usable id gives an
    // empty optional, not an empty string.
    EXPECT_EQ(units.Rewarded(c.index).has_value(), c.expected) << "index " << c.index;
  }
  EXPECT_EQ(units.Rewarded(2), std::optional<std::string>("r2"));
}

TEST(AdUnitsTest, ConstructorsNeverLeaveTheRewardedListMissing) {
  const AdUnits none;
  // A missing list is accepted and becomes an empty one, so callers can loop over Rewards()
  // without a check.
  const AdUnits noList("i", std::nullopt, "");
  for (const AdUnits* units : {&none, &noList}) {
    EXPECT_TRUE(units->Rewards().empty());
    EXPECT_FALSE(units->HasRewared(0));
    EXPECT_FALSE(units->HasBanner());
  }
  EXPECT_FALSE(none.HasInterstitial());
  EXPECT_TRUE(noList.HasInterstitial());
}

TEST(AdUnitsTest, FromSettingsTakesOneRewardedIdOrAList) {
  // The Android entry gives a single string, which becomes a list of one. The iOS entry has an
  // empty interstitial and no banner key, and both count as having no id.
  const Settings settings(nlohmann::json::parse(R"({"ad_units": {
      "android": {"interstitial": "a-i", "banner": "a-b", "rewarded": "a-r"},
      "ios": {"interstitial": "", "rewarded": ["i-r0", "i-r1"]}}})"));
  const AdUnits android = AdUnits::FromSettings(settings, StorePlatform::Android);
  EXPECT_EQ(android.Interstitial(), "a-i");
  EXPECT_EQ(android.Banner(), "a-b");
  EXPECT_EQ(android.Rewards(), (std::vector<std::string>{"a-r"}));
  const AdUnits ios = AdUnits::FromSettings(settings, StorePlatform::Ios);
  EXPECT_FALSE(ios.HasInterstitial());
  EXPECT_FALSE(ios.HasBanner());
  EXPECT_EQ(ios.Rewards(), (std::vector<std::string>{"i-r0", "i-r1"}));
}

}  // namespace
}  // namespace dm::test
