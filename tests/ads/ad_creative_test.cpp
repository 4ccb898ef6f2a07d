// The simulated ads' creatives: a promoted game's name read from its store page's address.
#include <gtest/gtest.h>

#include "platform/services/simulated_ad_creative.h"

namespace dm::test {
namespace {

// The name is the id query value up to the next "&", or else a path segment: "papermaze" is taken
// rather than the "id1000000002" behind it. Its first letter is raised, angle brackets are
// dropped, and an empty address gives the house name.
TEST(AdCreativeTest, TheGamesNameComesFromItsPageAddress) {
  struct Case {
    const char* page;
    const char* name;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.example.inkpond", "Inkpond"},
      {"https://play.example.com/store/apps/details?id=com.example.paper-maze&hl=ja", "Paper-maze"},
      {"https://apps.example.com/app/papermaze/id1000000002", "Papermaze"},
      {"https://games.example.com/sketchy/", "Sketchy"},
      {"https://games.example.com/<script>", "Script"},
      {"", "Doodlemere"},
  };
  for (const Case& c : cases) EXPECT_EQ(GameNameFromPage(c.page), c.name) << c.page;
}

TEST(AdCreativeTest, CreativesTakeTurnsOverThePromotedGamesAndFallBackToAHouseAd) {
  const std::vector<std::string> games = {"https://a.example.com/one", "https://a.example.com/two"};
  EXPECT_EQ(CreativeFor(games, 0).title, "One");
  EXPECT_EQ(CreativeFor(games, 3).title, "Two");
  // The index wraps in both directions: with two games, 3 lands on index 1, and so does -1, where
  // a plain C++ remainder would give -1 and miss the list.
  EXPECT_EQ(CreativeFor(games, -1).title, "Two");
  EXPECT_EQ(CreativeFor(games, 1).pageUrl, games[1]);
  const AdCreative house = CreativeFor({}, 4);
  EXPECT_EQ(house.title, "Doodlemere");
  EXPECT_TRUE(house.pageUrl.empty());
}

}  // namespace
}  // namespace dm::test
