// Settings: the shipped file, key-by-key overrides, broken files and keys kept out of the log.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/log.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

constexpr const char* kBase = R"({
  "support_email": "help@base.example.com",
  "store_pages": {"android": "https://base.example.com/a", "ios": "https://base.example.com/i"},
  "promoted_games": ["https://base.example.com/g1", "https://base.example.com/g2"],
  "ad_units": {"android": {"banner": "base-b", "interstitial": "base-i", "rewarded": "base-r"}},
  "attribution_api_key": "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
  "mediation_sdk_key": "BASE-SDK-SECRET",
  "ad_simulation": {"fill_rate": 0.8, "latency_seconds": 1.5, "failure_rate": 0.1}
})";

TEST(SettingsTest, ShippedFileLoadsWithoutErrorsAndHasEveryValue) {
  ScopedLogCapture log;
  const Settings s = Settings::Load(std::filesystem::path(DOODLEMERE_ASSET_DIR) / "settings.json");
  EXPECT_FALSE(log.Contains("settings:"));
  EXPECT_FALSE(s.StorePage(StorePlatform::Android).empty());
  EXPECT_FALSE(s.StorePage(StorePlatform::Ios).empty());
  EXPECT_FALSE(s.SupportEmail().empty());
  EXPECT_FALSE(s.TermsOfUseUrl().empty());
  EXPECT_FALSE(s.PrivacyPolicyUrl().empty());
  EXPECT_FALSE(s.SocialPageUrl().empty());
  EXPECT_FALSE(s.PromotedGamePages().empty());
  for (auto platform : {StorePlatform::Android, StorePlatform::Ios}) {
    for (auto kind : {AdUnitKind::Banner, AdUnitKind::Interstitial, AdUnitKind::Rewarded}) {
      EXPECT_FALSE(s.AdUnitId(platform, kind).empty());
    }
  }
  EXPECT_TRUE(Settings::IsValidMediationSdkKey(s.MediationSdkKey()));
  EXPECT_TRUE(Settings::IsValidAttributionKey(s.AttributionApiKey()));
  EXPECT_EQ(s.RemoteConfigUrl(), "");
  EXPECT_FALSE(log.Contains("settings:"));
}

TEST(SettingsTest, OverrideFileMergesKeyByKey) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  WriteText(dir / "override.json", R"({
    "support_email": "help@override.example.com",
    "store_pages": {"ios": "https://override.example.com/i"},
    "promoted_games": ["https://override.example.com/only"],
    "ad_simulation": {"fill_rate": 0.25},
    "remote_config_url": "file:///tmp/rc.json"
  })");
  const Settings s = Settings::Load(dir / "base.json", dir / "override.json");
  EXPECT_EQ(s.SupportEmail(), "help@override.example.com");
  EXPECT_EQ(s.StorePage(StorePlatform::Android), "https://base.example.com/a");  // sibling kept
  EXPECT_EQ(s.StorePage(StorePlatform::Ios), "https://override.example.com/i");
  EXPECT_EQ(s.PromotedGamePages(), std::vector<std::string>{"https://override.example.com/only"});  // lists replace
  EXPECT_EQ(s.AdUnitId(StorePlatform::Android, AdUnitKind::Rewarded), "base-r");
  EXPECT_EQ(s.AdUnitId(StorePlatform::Ios, AdUnitKind::Rewarded), "");
  EXPECT_DOUBLE_EQ(s.AdSimulation().fillRate, 0.25);
  EXPECT_DOUBLE_EQ(s.AdSimulation().latencySeconds, 1.5);
  EXPECT_DOUBLE_EQ(s.AdSimulation().failureRate, 0.1);
  EXPECT_EQ(s.RemoteConfigUrl(), "file:///tmp/rc.json");
}

TEST(SettingsTest, MissingOrMalformedFilesFallBackWithAnError) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  WriteText(dir / "broken.json", "{\"support_email\": ");
  WriteText(dir / "array.json", "[1, 2]");
  struct Case {
    const char* name;
    std::filesystem::path base;
    std::optional<std::filesystem::path> overlay;
    const char* fragment;
    std::string expectedEmail;
  };
  const std::vector<Case> cases = {
      {"missing base", dir / "absent.json", std::nullopt, "cannot open", ""},
      {"malformed base", dir / "broken.json", std::nullopt, "is not valid JSON", ""},
      {"base not an object", dir / "array.json", std::nullopt, "does not hold a JSON object", ""},
      {"malformed override", dir / "base.json", dir / "broken.json", "is not valid JSON", "help@base.example.com"},
      {"missing override", dir / "base.json", dir / "absent.json", "cannot open", "help@base.example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    const Settings s = Settings::Load(c.base, c.overlay);
    EXPECT_TRUE(log.Contains(c.fragment));
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    EXPECT_EQ(s.SupportEmail(), c.expectedEmail);
    EXPECT_DOUBLE_EQ(s.AdSimulation().latencySeconds, c.expectedEmail.empty() ? 0.5 : 1.5);
  }
}

TEST(SettingsTest, WrongTypesReadAsDefaultsAndNeverLogTheValue) {
  const Settings s(nlohmann::json::parse(R"({
    "support_email": 42,
    "mediation_sdk_key": "SDK-SECRET-WITH-DASHES",
    "attribution_api_key": "short-SECRET-key",
    "promoted_games": "https://not-a-list.example.com",
    "ad_simulation": {"fill_rate": "high", "latency_seconds": -3, "failure_rate": 7}
  })"));
  ScopedLogCapture log;
  EXPECT_EQ(s.SupportEmail(), "");
  EXPECT_EQ(s.MediationSdkKey(), "");
  EXPECT_EQ(s.AttributionApiKey(), "");
  EXPECT_TRUE(s.PromotedGamePages().empty());
  const AdSimulationSettings sim = s.AdSimulation();
  EXPECT_DOUBLE_EQ(sim.fillRate, 1.0);
  EXPECT_DOUBLE_EQ(sim.latencySeconds, 0.0);
  EXPECT_DOUBLE_EQ(sim.failureRate, 1.0);
  EXPECT_TRUE(log.Contains("'mediation_sdk_key'"));
  EXPECT_TRUE(log.Contains("'attribution_api_key'"));
  EXPECT_FALSE(log.Contains("SECRET"));
}

TEST(SettingsTest, KeyFormats) {
  const std::string sdk(86, 'a');
  EXPECT_TRUE(Settings::IsValidMediationSdkKey(sdk));
  EXPECT_TRUE(Settings::IsValidMediationSdkKey("Ab_9" + std::string(82, 'x')));
  EXPECT_FALSE(Settings::IsValidMediationSdkKey(sdk.substr(1)));
  EXPECT_FALSE(Settings::IsValidMediationSdkKey(sdk + "a"));
  EXPECT_FALSE(Settings::IsValidMediationSdkKey("-" + sdk.substr(1)));
  EXPECT_TRUE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));    // 31
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"));  // 33
  EXPECT_FALSE(Settings::IsValidAttributionKey("abcdefghijklmnopqrstuvwxyz012345"));
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-"));
}

}  // namespace
}  // namespace dm
