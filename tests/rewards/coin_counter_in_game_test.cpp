// The coin counter of the stage screen in the whole game: it shows the stored total, follows the
// wallet, and the scene's diamonds fly into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/text.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "state/total_coin.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Starts the real game scene with a prepared coin total and checks that the counter label, the
// wallet and the stored value agree. The total is written to the store before the scene starts,
// because the wallet has to find it there. Later changes go through the wallet's observable value
// or the diamond animation, and the label is read back as text. A missing label fails the test
// softly and yields a marker string, so the helper never dereferences null.
class CoinCounterInGameTest : public GameFixture {
 protected:
  std::string CounterText() {
    SceneObject* label = session->GetEngine().FindObject("TotalCoinText");
    EXPECT_NE(label, nullptr);
    Text* text = label ? label->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : std::string("(no label)");
  }
  DiamondAnimator* Animator() { return session->GetEngine().FindFirstActive<DiamondAnimator>(); }
};

class CoinCounterStoredTotalTest : public CoinCounterInGameTest, public ::testing::WithParamInterface<int> {};

TEST_P(CoinCounterStoredTotalTest, CounterShowsTheStoredTotalAndFollowsTheWallet) {
  const int stored = GetParam();
  prefs.Store().SetInt(TotalCoin::KEY, stored);
  StartAt("GameScene");
  ASSERT_NE(TotalCoinObserver::SingletonPtr(), nullptr);
  EXPECT_EQ(CounterText(), std::to_string(stored));
  TotalCoinObserver::Singleton->Coin.SetValue(stored + 100);
  EXPECT_EQ(CounterText(), std::to_string(stored + 100));
  // The default of -1 cannot be mistaken for any expected total, so a missing entry fails too.
  EXPECT_EQ(prefs.Store().GetInt(TotalCoin::KEY, -1), stored + 100);
}

// The values cover an empty wallet, a small total and a six-digit one that must appear without
// separators.
INSTANTIATE_TEST_SUITE_P(Totals, CoinCounterStoredTotalTest, ::testing::Values(0, 40, 123'456));

TEST_F(CoinCounterInGameTest, SceneDiamondsCountTheCounterUpAndLandOnItsDiamond) {
  prefs.Store().SetInt(TotalCoin::KEY, 40);
  StartAt("GameScene");
  DiamondAnimator* animator = Animator();
  ASSERT_NE(animator, nullptr);
  SceneObject* icon = session->GetEngine().FindObject("CoinIcon");
  ASSERT_NE(icon, nullptr);
  std::vector<std::string> shown;
  // The subscription is declared after the list its callback fills, so it is destroyed first.
  Subscription s = TotalCoinObserver::Singleton->Coin.Subscribe([&](const int&) { shown.push_back(CounterText()); });
  animator->PlayAnimation(40, 50);
  RunFor(0.9);
  // The picture is optional and taken 0.9 seconds into the flight; one extra frame runs after the
  // request.
  if (const char* dir = std::getenv("DOODLEMERE_SHOT_DIR")) {
    backend.RequestScreenshot((std::filesystem::path(dir) / "diamonds_mid_flight.png").string());
    Frames(1);
  }
  RunFor(1.2);
  // Each coin must appear as its own step from 40 to 50, without gaps or repeats.
  EXPECT_EQ(shown, (std::vector<std::string>{"40", "41", "42", "43", "44", "45", "46", "47", "48", "49", "50"}));
  const Vector3 counter = icon->Transform().Position();
  for (const Ref<SceneObject>& diamond : animator->Diamonds) {
    // This check is fatal because the lines below dereference the diamond.
    ASSERT_TRUE(diamond);
    EXPECT_FALSE(diamond->ActiveSelf());
    EXPECT_NEAR(diamond->Transform().Position().x, counter.x, 0.5);
    EXPECT_NEAR(diamond->Transform().Position().y, counter.y, 0.5);
  }
}

}  // namespace
}  // namespace dm::test
