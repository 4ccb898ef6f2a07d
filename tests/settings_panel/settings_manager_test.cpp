// The switches and the store: the stored settings show on the switches when the panel first opens,
// every tap is stored at once, and the vibration switch decides whether a haptic impact plays.
#include <gtest/gtest.h>

#include "settings_fixture.h"
#include "shell/taptic_active_manager.h"
#include "state/sound_active.h"
#include "state/vibration_active.h"

namespace dm::test {
namespace {

// Drives a panel and its manager through engine frames and compares three views of one setting:
// the picture on the switch, its Value and the key in the preference store. The manager gets its
// first frame while the panel is still hidden; Show and one more frame then let the switches
// start, and taps come only after that. The looped tests that build a panel per case share one
// store and one engine, so a case begins by clearing the store and ends by destroying what it
// made.
class SettingsManagerTest : public SettingsFixture {};

TEST_F(SettingsManagerTest, TheSwitchesShowTheStoredSettingsWhenThePanelFirstOpens) {
  struct Case {
    const char* name;
    int sound;      // -1: nothing stored
    int vibration;  // -1: nothing stored
    bool soundOn;
    bool vibrationOn;
  };
  // A missing key reads as on, while 2 and -5 both read as off. A rule such as "anything but 0" or
  // "greater than 0" would therefore fail on the last case.
  const Case cases[] = {
      {"fresh installation", -1, -1, true, true},
      {"both off", 0, 0, false, false},
      {"sound off", 0, 1, false, true},
      {"vibration off", 1, 0, true, false},
      {"a number the game never writes", 2, -5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.Store().Clear();
    if (c.sound != -1) prefs.Store().SetInt(SoundActive::KEY, c.sound);
    if (c.vibration != -1) prefs.Store().SetInt(VibrationActive::KEY, c.vibration);
    SettingsPanel* panel = MakePanel();
    SettingsManager* manager = MakeManager(panel);
    StepFrames(2);  // the manager starts; the hidden switches do not
    // Pins the order under test: the manager has had its frames, the switch has not started, so
    // the stored state must still show when Show lets the switch start later.
    EXPECT_FALSE(panel->SoundToggle()->isStarted);
    panel->Show();
    Step();
    EXPECT_TRUE(Shows(*panel->SoundToggle(), c.soundOn));
    EXPECT_TRUE(Shows(*panel->VibrationToggle(), c.vibrationOn));
    EXPECT_EQ(panel->SoundToggle()->Value, c.soundOn);
    EXPECT_EQ(panel->VibrationToggle()->Value, c.vibrationOn);
    Destroy(&panel->Owner());
    Destroy(&manager->Owner());
    Step();
  }
}

TEST_F(SettingsManagerTest, ATapStoresTheNewStateAtOnceAndLeavesTheOtherSwitchAlone) {
  struct Case {
    const char* tapped;
    bool soundAfter;
    bool vibrationAfter;
  };
  const Case cases[] = {{"ToggleSound", false, true}, {"ToggleVibration", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tapped);
    prefs.Store().Clear();
    SettingsPanel* panel = MakePanel();
    SettingsManager* manager = MakeManager(panel);
    Step();
    panel->Show();
    Step();
    ToggleMobileUI* tapped = std::string(c.tapped) == "ToggleSound" ? panel->SoundToggle().Get()
                                                                      : panel->VibrationToggle().Get();
    TapObject(&tapped->Owner());
    // Stored in the frame of the tap, long before the animation ends.
    EXPECT_TRUE(tapped->sequence.IsActive());
    EXPECT_EQ(SoundActive::Value(), c.soundAfter);
    EXPECT_EQ(VibrationActive::Value(), c.vibrationAfter);
    // Both settings are on by default and the store was cleared, so a setting that is off must
    // have a key and an untouched one must have none. After tapping ToggleSound, soundAfter is
    // false and its key exists; vibrationAfter is true and nothing was written for it.
    EXPECT_EQ(prefs.Store().HasKey(SoundActive::KEY), !c.soundAfter);
    EXPECT_EQ(prefs.Store().HasKey(VibrationActive::KEY), !c.vibrationAfter);
    // Lands while the first animation is still active; the setting has to be back on without
    // waiting for it.
    TapObject(&tapped->Owner());
    EXPECT_TRUE(SoundActive::Value());
    EXPECT_TRUE(VibrationActive::Value());
    Destroy(&panel->Owner());
    Destroy(&manager->Owner());
    Step();
  }
}

TEST_F(SettingsManagerTest, TheVibrationSwitchGatesEveryHapticFromTheNextImpactOn) {
  SettingsPanel* panel = MakePanel();
  MakeManager(panel);
  auto* taptic = Create("Taptic")->AddComponent<TapticActiveManager>();
  Step();
  panel->Show();
  Step();
  SceneObject* vibration = &panel->VibrationToggle()->Owner();
  struct Expectation {
    const char* after;
    int impactsPerThree;
  };
  const Expectation steps[] = {{"fresh installation", 3}, {"switched off", 0}, {"switched on again", 3},
                               {"switched off again", 0}};
  bool first = true;
  for (const Expectation& e : steps) {
    SCOPED_TRACE(e.after);
    // The first pass measures the untouched state; each later pass flips the switch once, which
    // gives 3, 0, 3, 0.
    if (!first) TapObject(vibration);
    first = false;
    // Cleared after the tap, so only the three calls below are counted.
    impacts = 0;
    for (int i = 0; i < 3; ++i) taptic->Impact();
    EXPECT_EQ(impacts, e.impactsPerThree);
  }
  // The sound switch has nothing to do with haptics.
  TapObject(vibration);
  // The loop left vibration off and the tap above turned it on again. This one turns sound off,
  // and the impact must still play.
  TapObject(&panel->SoundToggle()->Owner());
  impacts = 0;
  taptic->Impact();
  EXPECT_EQ(impacts, 1);
}

TEST_F(SettingsManagerTest, APanelWithoutSwitchesOrAManagerWithoutPanelIsLoggedNotFatal) {
  SettingsPanel* panel = MakePanel();
  // Cleared before the first Step, so the manager already meets the gap when it starts. The
  // vibration switch stays wired, and its tap below must still be stored.
  panel->_soundToggle.Reset();
  MakeManager(panel);
  MakeManager(nullptr);
  Step();
  EXPECT_TRUE(log.Contains("SettingsManager has no settings panel"));
  panel->Show();
  Step();
  TapObject(&panel->VibrationToggle()->Owner());
  EXPECT_FALSE(VibrationActive::Value());
  // The gaps may leave a line in the log, but not one that counts as an error.
  EXPECT_EQ(ErrorLines(), 0);
}

}  // namespace
}  // namespace dm::test
