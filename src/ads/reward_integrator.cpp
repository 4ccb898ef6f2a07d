// The rewarded flow: show, then pay from a frame routine, never from inside the network's event.
#include "ads/reward_integrator.h"

#include <memory>

#include "ads/mediation_ad_manager.h"
#include "platform/log.h"

namespace dm {

void RewardIntegrator::Awake() {
  if (!RegisterSingleton()) return;
  GetEngine().MarkSurvivor(&Owner());
}

void RewardIntegrator::Start() {
  Log::Info("RewardIntegrator Start()");
  MediationAdManager* manager = MediationAdManager::Instance();
  if (!manager) {
    Log::Warning("RewardIntegrator: no ad manager runs; rewarded requests pay without an ad");
    return;
  }
  Ref<RewardIntegrator> self(this);
  manager->AddOnRewardedAdReceivedRewardEventListener(
      [self](const std::string&, const AdEventValue&) {
        if (RewardIntegrator* live = self.Get()) live->OnRewardReceived();
      },
      0);
}

void RewardIntegrator::OnRewardReceived() {
  Log::Info("RewardedAdReceivedReward");
  _received = true;
}

void RewardIntegrator::ShowReward(std::function<void()> onReceivedReward) {
  if (!onReceivedReward) {
    Log::Error("RewardIntegrator.ShowReward: no payout given; nothing is shown");
    return;
  }
  // The older request's payout is given up: one ad on screen pays one caller.
  if (_subscriber.IsRunning()) _subscriber.Stop();
  _subscriber = StartRoutine(_DoOnReceiveReward(std::move(onReceivedReward)));
}

Routine RewardIntegrator::_DoOnReceiveReward(std::function<void()> onReceivedReward) {
  _received = false;
  // The no-ad payout is counted, so that this request cannot pay a second time when a later reward arrives.
  auto paidWithoutAd = std::make_shared<bool>(false);
  auto payNow = [paidWithoutAd, onReceivedReward] {
    if (*paidWithoutAd) return;
    *paidWithoutAd = true;
    onReceivedReward();
  };
  if (MediationAdManager* manager = MediationAdManager::Instance()) {
    manager->ShowReward(payNow, payNow, 0);
  } else {
    payNow();
  }
  if (*paidWithoutAd) co_return;
  while (!_received) co_await NextFrame{};
  onReceivedReward();
}

}  // namespace dm
