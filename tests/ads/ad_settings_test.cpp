// The ad simulation's settings: every key read, shares held to 0..1 and times to 0..3600 s.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/settings.h"

namespace dm::test {
namespace {

TEST(AdSettingsTest, EverySimulationKeyIsReadAndHeldInItsRange) {
  struct Case {
    const char* key;
    double given;
    double expected;
    // A pointer to member lets each row name the field its key must fill, so one loop can check
    // them all.
    double AdSimulationSettings::*field;
  };
  // Values inside the range pass unchanged; others move to the nearest bound, so a share of 3
  // becomes 1, -4 seconds become 0 and 1e30 seconds become 3600.
  const Case cases[] = {
      {"fill_rate", 0.25, 0.25, &AdSimulationSettings::fillRate},
      {"fill_rate", 3, 1, &AdSimulationSettings::fillRate},
      {"failure_rate", -1, 0, &AdSimulationSettings::failureRate},
      {"latency_seconds", 2.5, 2.5, &AdSimulationSettings::latencySeconds},
      {"init_seconds", 0.75, 0.75, &AdSimulationSettings::initSeconds},
      {"init_seconds", -4, 0, &AdSimulationSettings::initSeconds},
      {"display_failure_rate", 0.5, 0.5, &AdSimulationSettings::displayFailureRate},
      {"display_failure_rate", 9, 1, &AdSimulationSettings::displayFailureRate},
      {"interstitial_close_delay_seconds", 4, 4, &AdSimulationSettings::interstitialCloseDelaySeconds},
      {"rewarded_seconds", 12, 12, &AdSimulationSettings::rewardedSeconds},
      {"rewarded_seconds", 1e30, 3600, &AdSimulationSettings::rewardedSeconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.given));
    // The capture must exist before the settings are built, because the range warning is logged
    // while they are read.
    ScopedLogCapture log;
    const Settings settings(nlohmann::json{{"ad_simulation", {{c.key, c.given}}}});
    EXPECT_DOUBLE_EQ(settings.AdSimulation().*c.field, c.expected);
    // A value that had to be moved into range says so, naming the key; one in range is quiet.
    EXPECT_EQ(log.Contains("'ad_simulation/" + std::string(c.key) + "' lies outside"), c.given != c.expected);
  }
}

TEST(AdSettingsTest, AValueOfTheWrongTypeKeepsItsDefaultWithAWarning) {
  ScopedLogCapture log;
  const Settings settings(nlohmann::json::parse(R"({"ad_simulation": {"rewarded_seconds": "long"}})"));
  // The default is taken from a fresh struct instead of a written number, so the test still holds
  // when that default changes.
  EXPECT_DOUBLE_EQ(settings.AdSimulation().rewardedSeconds, AdSimulationSettings{}.rewardedSeconds);
  EXPECT_TRUE(log.Contains("'ad_simulation/rewarded_seconds' is not a number"));
}

}  // namespace
}  // namespace dm::test
