// Turns "show a rewarded ad, then pay" into one call: the payout runs on the main thread inside a
// frame routine once the network reports the reward, or at once when no rewarded ad is ready.
// Each ShowReward pays at most once; a newer ShowReward cancels the payout of an older one.
#pragma once

#include <functional>

#include "platform/routine.h"
#include "state/singleton_component.h"

namespace dm {

class RewardIntegrator : public SelfRegisteringSingleton<RewardIntegrator> {
 public:
  void Awake() override;
  void Start() override;

  // onReceivedReward must be given; it runs at most once.
  void ShowReward(std::function<void()> onReceivedReward);
  Routine _DoOnReceiveReward(std::function<void()> onReceivedReward);

  bool Received() const { return _received; }
  bool IsWaiting() const { return _subscriber.IsRunning(); }

 private:
  void OnRewardReceived();

  bool _received = false;
  RoutineHandle _subscriber;
};

}  // namespace dm
