// The haptic manager: one light impact per call while vibration is on, none while it is off,
// the setting read on every call; one instance that survives scene loads.
#include <gtest/gtest.h>

#include "coin_fixture.h"
#include "state/vibration_active.h"

namespace dm::test {
namespace {

class TapticActiveManagerTest : public CoinFixture {};

TEST_F(TapticActiveManagerTest, ImpactFollowsTheStoredSwitchOnEveryCall) {
  TapticActiveManager& taptic = MakeTaptic();
  struct Case {
    const char* stored;  // nullptr: nothing stored
    int storedNumber;
    int impacts;
  };
  const Case cases[] = {{nullptr, 0, 1}, {"on", 1, 1}, {"off", 0, 0}, {"on again", 1, 1}, {"odd number", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    prefs.Store().Clear();
    if (c.stored) prefs.Store().SetInt(VibrationActive::KEY, c.storedNumber);
    impacts = 0;
    taptic.Impact();
    EXPECT_EQ(impacts, c.impacts);
  }
}

TEST_F(TapticActiveManagerTest, SurvivesSceneLoadsAndALaterCopyRemovesItself) {
  engine.RegisterScene("Game", [](Engine& e) { e.CreateObject("Taptic")->AddComponent<TapticActiveManager>(); });
  engine.LoadScene("Game");
  Step();
  TapticActiveManager* first = TapticActiveManager::Instance();
  ASSERT_NE(first, nullptr);
  engine.LoadScene("Game");
  Step();
  EXPECT_EQ(TapticActiveManager::Instance(), first);
  EXPECT_EQ(engine.FindAllActive<TapticActiveManager>().size(), 1u);
  impacts = 0;
  first->Impact();
  EXPECT_EQ(impacts, 1);
}

}  // namespace
}  // namespace dm::test
