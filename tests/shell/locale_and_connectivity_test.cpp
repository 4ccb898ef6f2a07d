// The device's language (from the environment, or --lang), the caption that swaps to Japanese,
// and the offline warning following the reachability state step by step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/system_info.h"
#include "platform/ui/image.h"
#include "shell/global_config.h"
#include "shell/network_checker.h"
#include "shell/telop_localization.h"
#include "support/engine_fixture.h"

namespace dm::test {
namespace {

// Sets the locale variables for one case and puts the old ones back afterwards.
class ScopedLocaleEnvironment {
 public:
  // Clears all four variables before setting the case's own, so a machine running with
  // LC_ALL=en_US cannot override a case that gives only LANG. The old value is copied into a
  // string because the pointer from getenv may not survive unsetenv, and nullopt keeps an unset
  // variable apart from an empty one.
  explicit ScopedLocaleEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kNames) {
      const char* old = std::getenv(name);
      _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(name);
    }
    // The destructor restores the names in kNames and no others, so a case may set just those
    // four; another name would stay set for later tests.
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedLocaleEnvironment() {
    for (const auto& [name, value] : _saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::map<std::string, std::optional<std::string>> _saved;
};

class GlobalConfigTest : public EngineFixture {};

TEST_F(GlobalConfigTest, JapaneseExactlyWhenTheSystemLanguageIsJapanese) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::string langOption;  // --lang; empty: not given
    bool japanese;
  };
  // The rows also fix the precedence: LC_ALL beats LANG, LANGUAGE beats LANG with its first entry,
  // and the option beats the environment in both directions.
  const std::vector<Case> cases = {
      {{{"LANG", "ja_JP.UTF-8"}}, "", true},
      {{{"LANG", "en_US.UTF-8"}}, "", false},
      {{{"LC_ALL", "ja_JP"}, {"LANG", "en_GB.UTF-8"}}, "", true},
      {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}}, "", true},
      {{{"LANG", "jv_ID.UTF-8"}}, "", false},  // Javanese begins with "j" too
      {{}, "", false},                         // nothing set: English
      {{{"LANG", "en_US.UTF-8"}}, "ja", true},
      {{{"LANG", "ja_JP.UTF-8"}}, "en", false},
      {{{"LANG", "en_US.UTF-8"}}, "JA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? std::string("(none)") : c.environment.begin()->second);
    SCOPED_TRACE("--lang " + c.langOption);
    ScopedLocaleEnvironment environment(c.environment);
    // An override outlives the case that set it, so without this reset a row with no option could
    // read an earlier language.
    SystemInfo::ResetOverrides();
    if (!c.langOption.empty()) SystemInfo::SetLanguageOverride(c.langOption);
    EXPECT_EQ(GlobalConfig::IsLocaleJP(), c.japanese);
  }
}

class TelopLocalizationTest : public EngineFixture {
 protected:
  // A caption showing `english`, set to swap to `japanese`; started.
  Image* Caption(const Sprite& english, const Sprite& japanese) {
    SceneObject* object = Create("Telop");
    auto* image = object->AddComponent<Image>(english);
    auto* localization = object->AddComponent<TelopLocalization>();
    localization->_telop = image;
    localization->_jpSprite = japanese;
    Step();
    return image;
  }
  Sprite english = Sprite::FromFile(std::string(DOODLEMERE_ASSET_DIR) + "/ui/crosspromo/caption_en.svg");
  Sprite japanese = Sprite::FromFile(std::string(DOODLEMERE_ASSET_DIR) + "/ui/crosspromo/caption_ja.svg");
};

TEST_F(TelopLocalizationTest, TheCaptionShowsTheJapaneseSpriteOnlyOnAJapaneseDevice) {
  // Placeholders or one shared image would let the comparison below pass whatever the component
  // did, so both are ruled out first.
  ASSERT_FALSE(english.IsPlaceholder());
  ASSERT_FALSE(japanese.IsPlaceholder());
  ASSERT_NE(english.image, japanese.image);
  for (const auto& [language, japaneseShown] : std::vector<std::pair<std::string, bool>>{
           {"ja", true}, {"en", false}, {"fr", false}}) {
    SCOPED_TRACE(language);
    // The language is set before Caption creates and starts the component, and each round builds a
    // new caption, so the swap in the first round cannot show up in the later ones.
    SystemInfo::SetLanguageOverride(language);
    const Image* caption = Caption(english, japanese);
    EXPECT_EQ(caption->GetSprite().image, japaneseShown ? japanese.image : english.image);
  }
}

class NetworkCheckerTest : public EngineFixture {
 protected:
  void SetUp() override {
    SceneObject* root = Create("NetworkChecker");
    panel = Create("OfflineWarning", root);
    panel->SetActive(false);
    checker = root->AddComponent<NetworkChecker>();
    checker->_worningPanel = panel;
    // The checker asks this function instead of the device. Counting the calls lets
    // UntilNextPhysicsStep see that the checker has looked, and state can be changed between
    // looks.
    checker->reachability = [this] {
      ++probes;
      return state;
    };
    Step();
  }
  // Steps frames until the checker has looked once more.
  void UntilNextPhysicsStep() {
    // A frame need not contain a physics step, so up to ten are run until the count rises. A
    // failed assertion ends this helper but not the test that called it.
    const int before = probes;
    for (int i = 0; i < 10 && probes == before; ++i) Step();
    ASSERT_GT(probes, before) << "no physics step ran";
  }

  SceneObject* panel = nullptr;
  NetworkChecker* checker = nullptr;
  NetworkReachability state = NetworkReachability::ReachableViaLocalAreaNetwork;
  int probes = 0;
};

TEST_F(NetworkCheckerTest, TheWarningFollowsTheConnectionWithinOnePhysicsStep) {
  const auto unknown = static_cast<NetworkReachability>(7);
  struct Case {
    NetworkReachability state;
    bool shown;
  };
  // Each row follows the one before: drop, return by either network, and states the platform does
  // not name leaving the warning as it was, shown or hidden.
  const std::vector<Case> steps = {
      {NetworkReachability::ReachableViaLocalAreaNetwork, false},
      {NetworkReachability::NotReachable, true},
      {unknown, true},
      {NetworkReachability::ReachableViaLocalAreaNetwork, false},
      {unknown, false},
      {NetworkReachability::NotReachable, true},
      {NetworkReachability::ReachableViaCarrierDataNetwork, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // The new state must be in place before the wait, as the next look reads it. The panel carries
    // over between rows: the unknown state in the third keeps the warning shown by the second, and
    // in the fifth keeps it hidden after the fourth.
    state = steps[i].state;
    UntilNextPhysicsStep();
    EXPECT_EQ(panel->ActiveSelf(), steps[i].shown);
  }
}

TEST_F(NetworkCheckerTest, ByDefaultItReadsTheDevicesStateAndTheOfflineOption) {
  // This replaces the counting function from SetUp, so probes no longer rises and
  // UntilNextPhysicsStep would fail; the test waits a fixed three frames after each change
  // instead.
  checker->reachability = &SystemInfo::Reachability;
  SystemInfo::SetReachabilityOverride(NetworkReachability::NotReachable);  // what --offline sets
  StepFrames(3);
  EXPECT_TRUE(panel->ActiveSelf());
  SystemInfo::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
  StepFrames(3);
  EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
}  // namespace dm::test
