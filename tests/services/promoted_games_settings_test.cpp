// The promoted games of the settings: full entries, bare store pages from older files, and
// entries that cannot be promoted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/settings.h"

namespace dm {
namespace {

TEST(PromotedGamesSettingsTest, EntriesAreReadInOrderAndThoseWithoutAnAndroidPageSkipped) {
  const Settings s(nlohmann::json::parse(R"({"promoted_games": [
    {"name": "Inkpond", "android": "https://play.example.com/inkpond", "ios": "https://apps.example.com/inkpond", "clip": "ripples"},
    "https://play.example.com/bare",
    {"name": "No page", "ios": "https://apps.example.com/nopage", "clip": "maze"},
    {"name": 12, "android": "https://play.example.com/numbered", "clip": ["kites"]},
    42,
    {"name": "Empty page", "android": ""}
  ]})"));
  ScopedLogCapture log;
  const std::vector<PromotedGame> games = s.PromotedGames();
  struct Expected {
    const char* name;
    const char* android;
    const char* ios;
    const char* clip;
  };
  const std::vector<Expected> expected = {
      {"Inkpond", "https://play.example.com/inkpond", "https://apps.example.com/inkpond", "ripples"},
      {"", "https://play.example.com/bare", "", ""},
      {"", "https://play.example.com/numbered", "", ""},  // wrong kinds of fields read as empty
  };
  ASSERT_EQ(games.size(), expected.size());
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(games[i].name, expected[i].name);
    EXPECT_EQ(games[i].urlAndroid, expected[i].android);
    EXPECT_EQ(games[i].urlIos, expected[i].ios);
    EXPECT_EQ(games[i].clip, expected[i].clip);
  }
  EXPECT_TRUE(log.Contains("has no Android store page"));
  EXPECT_EQ(s.PromotedGamePages(), (std::vector<std::string>{"https://play.example.com/inkpond",
                                                             "https://play.example.com/bare",
                                                             "https://play.example.com/numbered"}));
}

TEST(PromotedGamesSettingsTest, TheShippedSettingsPromoteThreeGamesWithDistinctPagesAndClips) {
  const Settings s = Settings::Load(std::string(DOODLEMERE_ASSET_DIR) + "/settings.json");
  const std::vector<PromotedGame> games = s.PromotedGames();
  ASSERT_GE(games.size(), 3u);
  for (size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(games[i].name);
    EXPECT_FALSE(games[i].name.empty());
    EXPECT_FALSE(games[i].urlIos.empty());
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(games[i].urlAndroid, games[j].urlAndroid);
      EXPECT_NE(games[i].clip, games[j].clip);
    }
  }
}

}  // namespace
}  // namespace dm
