// A small stage-screen stand-in for the wallet and the diamonds: an overlay HUD with a start point,
// a coin counter and the animator, on an in-memory store, with every haptic impact counted.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/haptics.h"
#include "platform/ui/image.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "shell/taptic_active_manager.h"
#include "state/total_coin.h"
#include "support/memory_store.h"
#include "support/ui_fixture.h"

namespace dm::test {

class CoinFixture : public UiFixture {
 protected:
  CoinFixture() {
    Haptics::SetHandler([this] { ++impacts; });
  }

  TotalCoinObserver& MakeWallet() { return *Create("Wallet")->AddComponent<TotalCoinObserver>(); }
  TapticActiveManager& MakeTaptic() { return *Create("Taptic")->AddComponent<TapticActiveManager>(); }

  // The HUD with the template diamond near the bottom and the counter at the top.
  DiamondAnimator& MakeAnimator(bool templateShown = false) {
    hud = &MakeCanvas("Hud")->Owner();
    from = Create("DiamondFrom", hud);
    from->Transform().Place({0.5f, 0.5f}, {40, 40}, {0, -300});
    from->AddComponent<Image>()->SetColor(Color::FromHex(0x66CCFF));
    from->SetActive(templateShown);
    target = Create("CoinCounter", hud);
    target->Transform().Place({0.5f, 0.5f}, {120, 60}, {-150, 400});
    SceneObject* holder = Create("DiamondAnimator", hud);
    auto* animator = holder->AddComponent<DiamondAnimator>();
    animator->From = &from->Transform();
    animator->Target = &target->Transform();
    return *animator;
  }

  // Every total the wallet takes from now on, with the stored total seen at that moment.
  void RecordTotals(TotalCoinObserver& wallet) {
    bool first = true;
    wallet.Coin
        .Subscribe([this, first](const int& coin) mutable {
          if (first) {
            first = false;
            return;
          }
          totals.push_back(coin);
          storedAtChange.push_back(TotalCoin::Value());
          events.push_back("coin " + std::to_string(coin));
          changeTimes.push_back(engine.Time());
        })
        .AddTo(Create("TotalsRecorder"));
  }
  void RecordAnimEnd(DiamondAnimator& animator) {
    animator.OnAnimEnd()
        .Subscribe([this] {
          events.push_back("end");
          endTimes.push_back(engine.Time());
        })
        .AddTo(Create("EndRecorder"));
  }

  ScopedMemoryPrefs prefs;
  int impacts = 0;
  SceneObject* hud = nullptr;
  SceneObject* from = nullptr;
  SceneObject* target = nullptr;
  std::vector<int> totals;
  std::vector<int> storedAtChange;
  std::vector<std::string> events;
  std::vector<double> changeTimes;
  std::vector<double> endTimes;
};

}  // namespace dm::test
