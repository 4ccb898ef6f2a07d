// The coin wallet: the player's coin total for the whole run of the app, mirrored to the store on
// every change.
#pragma once

#include "platform/reactive.h"
#include "state/singleton_component.h"

namespace dm {

class TotalCoinObserver : public SelfRegisteringSingleton<TotalCoinObserver> {
 public:
  // The highest total the wallet takes from the store: far above anything play can earn, and far
  // enough below INT_MAX that adding a payout never overflows. A stored total outside 0..MAX_COIN
  // is not something the game wrote.
  static constexpr int MAX_COIN = 999'999'999;

  // The coin total. Every reader and writer goes through TotalCoinObserver::Singleton->Coin.
  ReactiveProperty<int> Coin{0};

  // Coin as a stream: the current total at once, then every change to a different total.
  Observable<int> OnChangedCoin() const { return Coin.AsObservable(); }

  void Awake() override;

 private:
  Subscription _storeWriter;
};

}  // namespace dm
