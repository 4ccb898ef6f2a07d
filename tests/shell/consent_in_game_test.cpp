// The consent screen on the real stage screen: on a fresh store nothing is tracked, no ad is
// requested, no remote fetch starts and no stage can be played until OK; then all of it starts and
// the first stage plays. The links open the settings' addresses and leave the gate up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/fake_ad_network.h"
#include "config/fake_remote_config_service.h"
#include "platform/services/analytics_services.h"
#include "platform/ui/text.h"
#include "shell/gdpr_manager.h"
#include "support/game_fixture.h"
#include "support/opened_urls.h"
#include "support/temp_dir.h"

namespace dm::test {
namespace {

// Runs GameScene once from a store without consent and once from a store with it, and reads the
// difference from fakes and files: the calls the ad network recorded, the attempts the remote
// config counted and the lines the analytics wrote into a temporary folder. The constructor
// installs these services before any test calls StartAt, so the scene finds them in place.
// ExpectNothingStarted describes the closed gate and is repeated after a wait, a resume, taps
// beneath the screen and each link.
constexpr const char* kTerms = "https://legal.example.com/doodlemere/terms-in-game";
constexpr const char* kPrivacy = "https://legal.example.com/doodlemere/privacy-in-game";

class ConsentInGameTest : public GameFixture {
 protected:
  ConsentInGameTest() {
    // Turned off before StartAt, so the store holds consent only where a test writes the key
    // itself, as the second one does.
    consentGiven = false;
    Services::SetSettings(Settings(nlohmann::json{
        {"terms_of_use_url", kTerms},
        {"privacy_policy_url", kPrivacy},
        {"ad_units", {{"android", {{"banner", "b"}, {"interstitial", "i"}, {"rewarded", "r"}}}}}}));
    Services::SetEventAnalytics(std::make_shared<JsonlEventAnalytics>(data.Path()));
    Services::SetProgressionAnalytics(std::make_shared<JsonlProgressionAnalytics>(data.Path()));
    Services::SetAttribution(std::make_shared<JsonlAttributionProvider>(data.Path()));
    Services::SetAds(ads);
    Services::SetRemoteConfig(config);
  }

  // Every analytics line written so far, in all three files.
  std::string AnalyticsText() const {
    std::string all;
    const auto folder = AnalyticsDir(data.Path());
    // Nothing written yet may mean no folder at all, and directory_iterator would throw on a
    // missing one. It reads as empty text, which is what the closed gate expects.
    if (!std::filesystem::exists(folder)) return all;
    // The order of the files is unspecified, so callers may only test for emptiness or search for
    // a piece of text.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path());
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }
  std::string DayText() {
    SceneObject* day = session->GetEngine().FindObject("DayText", false);
    const Text* text = day ? day->GetComponent<Text>() : nullptr;
    // A missing object or one without Text gives an empty string, so a comparison with "Day1"
    // fails instead of crashing the test.
    return text ? text->GetText() : std::string();
  }
  // Nothing tracked, requested or fetched, and no stage set up.
  void ExpectNothingStarted() {
    EXPECT_TRUE(IsActive("ConsentScreen"));
    EXPECT_TRUE(IsActive("BtnConsentOK"));
    EXPECT_EQ(AnalyticsText(), "");
    // The message is evaluated only when the check fails, and then the list has a first entry; on
    // an empty list front() would be undefined.
    EXPECT_TRUE(ads->calls.empty()) << ads->calls.front().what;
    EXPECT_EQ(config->checkAttempts, 0);
    EXPECT_TRUE(config->fetchExpiries.empty());
    // Reads the StageManager of the running scene, so this helper belongs after StartAt.
    EXPECT_FALSE(StageManager::Singleton->HasStarted()) << "a stage was set up before consent";
    EXPECT_FALSE(prefs.Store().HasKey(GDPRManager::GDPR_OK_KEY));
  }

  TempDir data;
  std::shared_ptr<FakeAdNetwork> ads = std::make_shared<FakeAdNetwork>();
  std::shared_ptr<FakeRemoteConfigService> config = std::make_shared<FakeRemoteConfigService>();
};

TEST_F(ConsentInGameTest, AFreshStoreWaitsBehindTheScreenAndOkStartsEverythingAndPlaysDayOne) {
  StartAt("GameScene");
  // Long enough for a start that is merely delayed, not held back, to show up.
  RunFor(3.0);
  ExpectNothingStarted();

  // A resume (attribution connects on resume) and taps on what lies beneath change nothing.
  session->GetEngine().SendApplicationPause(true);
  session->GetEngine().SendApplicationPause(false);
  for (const char* beneath : {"BtnStageListOpen", "BtnHint", "BtnSettingsOpen"}) {
    if (IsActive(beneath)) Tap(beneath);
  }
  RunFor(0.5);
  ExpectNothingStarted();
  EXPECT_FALSE(IsActive("SettingsPanel")) << "a tap reached the screen beneath the consent screen";

  Tap("BtnConsentOK");
  // Read before another frame runs, so the tap itself must have stored the key; a missing key
  // would read as -1.
  EXPECT_EQ(prefs.Store().GetInt(GDPRManager::GDPR_OK_KEY, -1), GDPRManager::GDPR_OK_VALUE);
  RunFor(1.0);
  // Waits for the fake's threads to finish; the frames after it give the game time to take up what
  // they delivered before the checks.
  config->JoinThreads();
  RunFor(0.5);
  EXPECT_FALSE(IsActive("ConsentScreen"));
  // Exactly one: the pause and resume before consent must not have left a second start waiting.
  EXPECT_EQ(ads->CountOf("InitializeSdk"), 1);
  EXPECT_EQ(config->checkAttempts, 1);
  EXPECT_NE(AnalyticsText().find("\"initialize\""), std::string::npos) << AnalyticsText();
  EXPECT_EQ(DayText(), "Day1");

  const std::optional<DrawResult> result = AnswerStroke();
  // Stops here if no stroke could be drawn, because the stage could not succeed and the checks
  // below would only repeat that failure.
  ASSERT_TRUE(result);
  RunFor(1.5);
  EXPECT_TRUE(Flow().IsSucceeded());
  EXPECT_TRUE(IsActive("BtnNext"));
  EXPECT_FALSE(log.Contains("exception in")) << "something failed for starting late";
}

TEST_F(ConsentInGameTest, WithConsentStoredTheGameStartsAtOnceAndTheScreenIsNeverShown) {
  prefs.Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
  StartAt("GameScene");
  // Checked straight after StartAt, with no extra frames, so a screen that appeared briefly and
  // then closed itself late would be caught.
  EXPECT_FALSE(IsActive("ConsentScreen"));
  EXPECT_TRUE(StageManager::Singleton->HasStarted());
  EXPECT_EQ(ads->CountOf("InitializeSdk"), 1);
  EXPECT_EQ(DayText(), "Day1");
}

TEST_F(ConsentInGameTest, TheLinksOpenTheSettingsAddressesAndTheGateStays) {
  struct Case {
    const char* button;
    const char* url;
  };
  // Started once for both links, so the second is tapped on a gate that has already been through
  // the first.
  StartAt("GameScene");
  for (const Case& c : {Case{"BtnTerms", kTerms}, Case{"BtnPrivacy", kPrivacy}}) {
    SCOPED_TRACE(c.button);
    // A new recorder for each link, so its list holds this tap alone.
    OpenedUrls opened;
    Tap(c.button);
    RunFor(0.2);
    EXPECT_EQ(opened.Urls(), std::vector<std::string>{c.url});
    ExpectNothingStarted();
  }
}

}  // namespace
}  // namespace dm::test
