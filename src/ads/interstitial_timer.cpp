// The interstitial interval check against game time.
#include "ads/interstitial_timer.h"

#include "config/remote_config_data_store.h"

namespace dm {

float InterstitialTimer::CurrentInterval() {
  if (RemoteConfigDataStore* store = RemoteConfigDataStore::Instance()) return store->InterstitialInterval.Value;
  // Without a store the built-in value holds, as it does before any fetch.
  static const RemoteConfigDataStore builtIn;
  return builtIn.InterstitialInterval.Value;
}

bool InterstitialTimer::CanShow() const {
  const double elapsed = GetEngine().Time() - static_cast<double>(startedTime);
  return elapsed > static_cast<double>(CurrentInterval());
}

void InterstitialTimer::StartTimer() { startedTime = static_cast<float>(GetEngine().Time()); }

}  // namespace dm
