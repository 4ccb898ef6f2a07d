// Settings: the shipped file, key-by-key overrides, broken files and keys kept out of the log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::WriteText;

// The base layer for most tests here. Its values carry "base", so a result shows which file it
// came from. It has no iOS ad units and no remote_config_url, which lets the override test check
// an absent value and an added one.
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
  // The capture starts before Load, so that messages logged during loading are seen too.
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
  // The shipped file must leave this address empty, unlike the values above.
  EXPECT_EQ(s.RemoteConfigUrl(), "");
  // Asked a second time because getters can log as well, when a value has the wrong type or
  // format; the first check came before any getter ran.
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
  // Neither file has iOS ad units, and an absent id reads as an empty string.
  EXPECT_EQ(s.AdUnitId(StorePlatform::Ios, AdUnitKind::Rewarded), "");
  // Objects merge member by member: the override names only fill_rate, so 0.8 becomes 0.25 while
  // latency 1.5 and failure rate 0.1 stay as in the base.
  EXPECT_DOUBLE_EQ(s.AdSimulation().fillRate, 0.25);
  EXPECT_DOUBLE_EQ(s.AdSimulation().latencySeconds, 1.5);
  EXPECT_DOUBLE_EQ(s.AdSimulation().failureRate, 0.1);
  EXPECT_EQ(s.RemoteConfigUrl(), "file:///tmp/rc.json");
}

TEST(SettingsTest, MissingOrMalformedFilesFallBackWithAnError) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  // The text ends after the colon, as a half-written file would.
  WriteText(dir / "broken.json", "{\"support_email\": ");
  WriteText(dir / "array.json", "[1, 2]");
  // An empty expectedEmail marks the rows in which the base file itself fails. No overlay is given
  // there, so nothing but built-in values can remain.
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
    // The error must be the first line captured, not merely one among others.
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    EXPECT_EQ(s.SupportEmail(), c.expectedEmail);
    // 0.5 is the built-in latency and 1.5 the one in kBase, so this tells whether the base was
    // still applied after a failed override.
    EXPECT_DOUBLE_EQ(s.AdSimulation().latencySeconds, c.expectedEmail.empty() ? 0.5 : 1.5);
  }
}

// Builds valid JSON with the given number of nested empty arrays. Nested(2) ends in "zzz":[[]]}
// and is three levels deep, counting the outer object.
std::string Nested(int depth) {
  return R"({"support_email": "help@deep.example.com", "zzz":)" + std::string(depth, '[') + std::string(depth, ']') +
         "}";
}

TEST(SettingsTest, DeeplyNestedFilesAreRefusedAndTheOtherFileStillApplies) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  WriteText(dir / "shallow.json", Nested(20));
  // The depth counts only the brackets. A row with kMaxJsonInputDepth of them is therefore one
  // level over the limit once the outer object is added.
  struct Case {
    const char* name;
    int depth;
    bool asOverride;
  };
  const std::vector<Case> cases = {
      {"300,000 levels as override", 300000, true},
      {"5,000 levels as override", 5000, true},
      {"just over the limit as override", kMaxJsonInputDepth, true},
      {"300,000 levels as base", 300000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The outer object adds one level to the brackets.
    WriteText(dir / "deep.json", Nested(c.depth));
    ScopedLogCapture log;
    // The deep file takes either role, and the sound file fills the other one. This shows that
    // refusing one file does not stop the other from being applied.
    const Settings s = c.asOverride ? Settings::Load(dir / "base.json", dir / "deep.json")
                                    : Settings::Load(dir / "deep.json", dir / "shallow.json");
    EXPECT_TRUE(log.Contains("deep.json nests deeper than"));
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    // As an override the deep file is dropped and the base address stays. As a base it is dropped
    // and shallow.json supplies the address, although deep.json holds the same one; the next check
    // tells the two situations apart by the log and the nested list.
    EXPECT_EQ(s.SupportEmail(), c.asOverride ? "help@base.example.com" : "help@deep.example.com");
    EXPECT_EQ(s.Raw().contains("zzz"), !c.asOverride);  // only the shallow file's list arrived
  }
  // The counterpart: 20 brackets and the outer object make 21 levels, which load without complaint
  // and override the base.
  ScopedLogCapture log;
  const Settings s = Settings::Load(dir / "base.json", dir / "shallow.json");
  EXPECT_FALSE(log.Contains("deeper"));
  EXPECT_EQ(s.SupportEmail(), "help@deep.example.com");
}

TEST(SettingsTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  // A plain blocking open of this FIFO for reading would wait for a writer that never comes, as
  // nothing in this test opens the other end.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.json");
  // The JSON is valid and a little over 2 MiB, so size is the only ground for refusing it. Were it
  // loaded, the address would read "x".
  WriteText(dir / "huge.json", R"({"support_email": "x", "pad": ")" + std::string(2 * 1024 * 1024, 'p') + "\"}");
  std::filesystem::create_symlink(dir / "base.json", dir / "link.json");
  struct Case {
    const char* name;
    std::filesystem::path overlay;
    const char* fragment;
  };
  const std::vector<Case> cases = {
      {"a FIFO with no writer", dir / "fifo.json", "is not a regular file"},
      {"a directory", dir / "folder.json", "is a directory"},
      {"a device without end", "/dev/zero", "is not a regular file"},
      {"a file over the size cap", dir / "huge.json", "is larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    const Settings s = Settings::Load(dir / "base.json", c.overlay);
    EXPECT_TRUE(log.Contains(c.fragment));
    EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Error);
    EXPECT_EQ(s.SupportEmail(), "help@base.example.com");
  }
  // A file the player names may be a link to a real file.
  ScopedLogCapture log;
  // Links are followed when settings are loaded, so the base address arrives through link.json
  // without any message.
  EXPECT_EQ(Settings::Load(dir / "link.json").SupportEmail(), "help@base.example.com");
  EXPECT_FALSE(log.Contains("settings:"));
}

TEST(SettingsTest, NumberOutOfRangeSpoilsOnlyItsOwnEntry) {
  test::TempDir dir;
  WriteText(dir / "base.json", kBase);
  // 1e400 lies above the largest double, about 1.8e308, and 1e-400 below the smallest positive
  // one, about 4.9e-324. The address beside them must still be applied.
  WriteText(dir / "override.json", R"({"ad_simulation": {"fill_rate": 1e400}, "support_email": "help@o.example.com",
                                       "tiny": 1e-400})");
  ScopedLogCapture log;
  const Settings s = Settings::Load(dir / "base.json", dir / "override.json");
  EXPECT_EQ(s.SupportEmail(), "help@o.example.com");
  EXPECT_DOUBLE_EQ(s.AdSimulation().fillRate, 1.0);       // the built-in value, not infinity
  EXPECT_DOUBLE_EQ(s.AdSimulation().latencySeconds, 1.5);  // untouched sibling of the base
  // The message names the top-level key that holds the bad number, not the inner fill_rate.
  EXPECT_TRUE(log.Contains("'ad_simulation'"));
  EXPECT_FALSE(log.Contains("'tiny'"));  // an underflow reads as 0, which is fine
  // The default of 5.0 would come back for an absent key, so 0.0 shows that the entry was kept.
  EXPECT_DOUBLE_EQ(s.GetDouble("tiny", 5.0), 0.0);
}

TEST(SettingsTest, WrongTypesReadAsDefaultsAndNeverLogTheValue) {
  // Built straight from parsed JSON, without files or merging, so just the getters are under test.
  const Settings s(nlohmann::json::parse(R"({
    "support_email": 42,
    "mediation_sdk_key": "SDK-SECRET-WITH-DASHES",
    "attribution_api_key": "short-SECRET-key",
    "promoted_games": "https://not-a-list.example.com",
    "ad_simulation": {"fill_rate": "high", "latency_seconds": -3, "failure_rate": 7}
  })"));
  // The settings object already exists when the capture starts, so the messages found below come
  // from the getters.
  ScopedLogCapture log;
  EXPECT_EQ(s.SupportEmail(), "");
  EXPECT_EQ(s.MediationSdkKey(), "");
  EXPECT_EQ(s.AttributionApiKey(), "");
  EXPECT_TRUE(s.PromotedGamePages().empty());
  const AdSimulationSettings sim = s.AdSimulation();
  // A string is no number and gives the default 1.0. The numbers outside their range are pulled to
  // its edge: -3 becomes 0.0, not the default latency of 0.5, and 7 becomes 1.0.
  EXPECT_DOUBLE_EQ(sim.fillRate, 1.0);
  EXPECT_DOUBLE_EQ(sim.latencySeconds, 0.0);
  EXPECT_DOUBLE_EQ(sim.failureRate, 1.0);
  EXPECT_TRUE(log.Contains("'mediation_sdk_key'"));
  EXPECT_TRUE(log.Contains("'attribution_api_key'"));
  // Both rejected keys contain this word, so one search covers them both.
  EXPECT_FALSE(log.Contains("SECRET"));
}

TEST(SettingsTest, KeyFormats) {
  const std::string sdk(86, 'a');
  EXPECT_TRUE(Settings::IsValidMediationSdkKey(sdk));
  // Four characters and 82 more make 86, which shows that capitals, digits and the underscore are
  // accepted.
  EXPECT_TRUE(Settings::IsValidMediationSdkKey("Ab_9" + std::string(82, 'x')));
  EXPECT_FALSE(Settings::IsValidMediationSdkKey(sdk.substr(1)));
  EXPECT_FALSE(Settings::IsValidMediationSdkKey(sdk + "a"));
  // Still 86 characters long, so only the leading dash can be the cause of the refusal.
  EXPECT_FALSE(Settings::IsValidMediationSdkKey("-" + sdk.substr(1)));
  // 26 capitals and 6 digits make the required 32 characters.
  EXPECT_TRUE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));    // 31
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"));  // 33
  EXPECT_FALSE(Settings::IsValidAttributionKey("abcdefghijklmnopqrstuvwxyz012345"));
  // 31 valid characters and a dash: the length is right, the last character is not.
  EXPECT_FALSE(Settings::IsValidAttributionKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234-"));
}

}  // namespace
}  // namespace dm
