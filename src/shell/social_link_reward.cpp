// Paying the social link's first tap into the wallet and remembering it for good.
#include "shell/social_link_reward.h"

#include "platform/log.h"
#include "rewards/total_coin_observer.h"
#include "state/instagram_follow_button_tapped.h"

namespace dm {

void CoinRewardManager::Start() {
  if (!_settingsPanel) {
    Log::Warning("CoinRewardManager has no settings panel; the social link pays no reward");
    return;
  }
  _settingsPanel->SetInstagramRewardActive(!InstagramFollowButtonTapped::Value());
  const Ref<UrlLink> link = _settingsPanel->InstagramLink();
  if (!link) {
    Log::Warning("CoinRewardManager: the settings panel has no social link; no reward is offered");
    return;
  }
  const Ref<CoinRewardManager> self(this);
  link->OnClickLink.Add([self] {
    if (self) self->OnLinkTapped();
  });
}

void CoinRewardManager::OnLinkTapped() {
  if (!InstagramFollowButtonTapped::Value()) {
    TotalCoinObserver* wallet = TotalCoinObserver::Singleton.Get();
    if (!wallet) {
      // Storing the flag now would lose the reward for good; the next tap pays it once a wallet exists.
      Log::Error("Social link reward: no coin wallet, the " + std::to_string(INSTA_RWD) +
                 " coins are kept for a later tap");
      return;
    }
    wallet->Coin.SetValue(wallet->Coin.Value() + INSTA_RWD);
  }
  if (_settingsPanel) _settingsPanel->SetInstagramRewardActive(false);
  InstagramFollowButtonTapped::SetValue(true);
}

}  // namespace dm
