// The settings panel on the stage screen: opened with the gear, closed with its button or back,
// its switches stored, its link paying into the game's wallet, and the vibration switch silencing
// a whole solved stage.
#include <gtest/gtest.h>

#include "platform/backend/haptics.h"
#include "platform/backend/url_opener.h"
#include "platform/ui/back_stack.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "shell/settings_panel.h"
#include "shell/taptic_active_manager.h"
#include "state/instagram_follow_button_tapped.h"
#include "state/sound_active.h"
#include "state/vibration_active.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

constexpr const char* kSocialPage = "https://social.example.com/settings-in-game";

class SettingsInGameTest : public GameFixture {
 protected:
  // The handlers are set before any game starts, so haptics and opened addresses are recorded from
  // the first frame.
  SettingsInGameTest() {
    Haptics::SetHandler([this] { ++impacts; });
    UrlOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      // Returning true reports the address as opened.
      return true;
    });
  }
  void StartGame() {
    // The settings go in before the scene starts, so the link finds its address whenever the scene
    // reads it.
    Services::SetSettings(Settings(nlohmann::json{{"social_page_url", kSocialPage}}));
    StartAt("GameScene");
    RunFor(0.5);
  }
  int impacts = 0;
  std::vector<std::string> opened;
};

TEST_F(SettingsInGameTest, TheGearOpensThePanelAndItsButtonOrBackClosesIt) {
  StartGame();
  EXPECT_FALSE(IsActive("SettingsPanel"));
  struct Closer {
    const char* how;
    bool byBack;
  };
  for (const Closer& c : {Closer{"close button", false}, Closer{"back", true}}) {
    SCOPED_TRACE(c.how);
    Tap("BtnSettingsOpen");
    Frames(1);
    ASSERT_TRUE(IsActive("SettingsPanel"));
    EXPECT_TRUE(IsActive("ToggleSound"));
    EXPECT_TRUE(IsActive("ToggleVibration"));
    EXPECT_TRUE(IsActive("LinkSocial"));
    if (c.byBack) {
      // Back returns true when it had something to close.
      EXPECT_TRUE(BackStack::Back());
    } else {
      Tap("BtnSettingsClose");
    }
    Frames(1);
    EXPECT_FALSE(IsActive("SettingsPanel"));
    // This also catches a close button that hides the panel but leaves its entry on the back
    // stack.
    EXPECT_FALSE(BackStack::Back()) << "nothing else should be open";
  }
}

TEST_F(SettingsInGameTest, TheSwitchesShowAndStoreTheSettingsAndTheLinkPaysOnce) {
  // Sound is stored as off before the start, so the switch must show the stored value. Vibration
  // is not stored and reads as on by default.
  prefs.Store().SetInt(SoundActive::KEY, 0);
  StartGame();
  Tap("BtnSettingsOpen");
  RunFor(0.1);
  auto* panel = session->GetEngine().FindFirstActive<SettingsPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->SoundToggle()->Value);
  EXPECT_TRUE(panel->VibrationToggle()->Value);
  EXPECT_TRUE(IsActive("FirstTapReward"));

  Tap("ToggleSound");
  Tap("ToggleVibration");
  EXPECT_TRUE(SoundActive::Value());
  EXPECT_FALSE(VibrationActive::Value());

  const int before = TotalCoinObserver::Singleton->Coin.Value();
  Tap("LinkSocial");
  Tap("LinkSocial");
  // The reward is paid for the first tap only: 250 coins would become 350 after both taps, not
  // 450. Each tap still opens the page.
  EXPECT_EQ(TotalCoinObserver::Singleton->Coin.Value(), before + 100);
  EXPECT_FALSE(IsActive("FirstTapReward"));
  EXPECT_TRUE(InstagramFollowButtonTapped::Value());
  EXPECT_EQ(opened, (std::vector<std::string>{kSocialPage, kSocialPage}));
}

TEST_F(SettingsInGameTest, WithVibrationSwitchedOffTheGamesHapticsAndDiamondsStaySilent) {
  struct Case {
    const char* name;
    bool switchOff;
  };
  for (const Case& c : {Case{"vibration on", false}, Case{"vibration switched off", true}}) {
    SCOPED_TRACE(c.name);
    // Each round starts from empty preferences, so vibration is on until the switch is tapped.
    prefs.Store().Clear();
    StartGame();
    if (c.switchOff) {
      Tap("BtnSettingsOpen");
      RunFor(0.1);
      Tap("ToggleVibration");
      Tap("BtnSettingsClose");
      RunFor(0.1);
    }
    // Reset here so that impacts from the taps on the panel are not counted.
    impacts = 0;
    ASSERT_NE(TapticActiveManager::Instance(), nullptr);
    TapticActiveManager::Instance()->Impact();
    auto* diamonds = session->GetEngine().FindFirstActive<DiamondAnimator>();
    ASSERT_NE(diamonds, nullptr);
    bool ended = false;
    Subscription end = diamonds->OnAnimEnd().Subscribe([&] { ended = true; });
    diamonds->PlayAnimation(0, 10);
    RunFor(2.5);
    // The count below means something only once the animation has ended; 2.5 seconds have to be
    // enough for that.
    EXPECT_TRUE(ended);
    // One for the direct impact and one for every landing diamond, or none at all.
    EXPECT_EQ(impacts, c.switchOff ? 0 : 11);
    // The game is torn down before the next round clears the preferences and starts another.
    session.reset();
  }
}

}  // namespace
}  // namespace dm::test
