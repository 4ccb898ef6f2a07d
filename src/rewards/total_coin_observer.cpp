// The wallet's creation: one live instance, read from the store, written back on every change.
#include "rewards/total_coin_observer.h"

#include <string>

#include "platform/checked.h"
#include "platform/engine.h"
#include "state/total_coin.h"

namespace dm {

void TotalCoinObserver::Awake() {
  if (!RegisterSingleton()) return;
  Coin.SetValue(CheckedInRange(TotalCoin::Value(), 0, MAX_COIN, 0,
                               std::string("TotalCoinObserver: stored \"") + TotalCoin::KEY + "\"",
                               "starting from 0 coins"));
  // The subscription hands over the current total at once, so the value just read is written back
  // (a corrected one replaces a bad stored total); from then on each change is stored as it happens.
  _storeWriter = Coin.Subscribe([](const int& coin) { TotalCoin::SetValue(coin); });
  GetEngine().MarkSurvivor(&Owner());
}

}  // namespace dm
