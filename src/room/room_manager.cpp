// The room's buy flow, its button modes, its coin label and its open/close.
#include "room/room_manager.h"

#include <algorithm>
#include <charconv>

#include "ads/reward_integrator.h"
#include "analytics/analytics_event_sender.h"
#include "config/remote_config_data_store.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/rect_transform.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/total_coin_observer.h"
#include "rewards/ui_element_copy.h"
#include "state/cleared_stage_level.h"
#include "state/room_level.h"

namespace dm {
namespace {

// The shortest text that reads back as the same float ("11", "10.5").
std::string FloatText(float value) {
  // The shortest form of a float fits easily in 32 characters, so the error code is not consulted.
  // to_chars writes no terminator, hence the string is built from the pointer range.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// Without a wallet the total counts as 0, which is below any item's price, so SetBuyBtnState never
// offers a coin purchase then.
int CurrentCoin() {
  TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr();
  return wallet ? wallet->Coin.Value() : 0;
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.Get()) o->SetActive(shown);
}

template <class T>
void SetShown(const Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->Owner().SetActive(shown);
}

}  // namespace

void RoomManager::Awake() {
  RemoteConfigDataStore* config = RemoteConfigDataStore::Instance();
  if (config && config->IsAlreadyFetched()) {
    ShowOpenBtnIfneed();
  } else if (config) {
    // The callback holds a Ref instead of `this`, so a fetch that completes after the room is gone
    // finds null and does nothing.
    Ref<RoomManager> self(this);
    config->OnFetched.Add([self] {
      if (RoomManager* room = self.Get()) room->InvokeAfter(FETCHED_DELAY_SECONDS, &RoomManager::OnFetched);
    });
  }
}

void RoomManager::OnFetched() { ShowOpenBtnIfneed(); }

void RoomManager::Start() {
  // The reset precedes the first RoomLevelNow() call, so the badge, items and decorations below
  // are all built from level 0.
  if (_forDebug && _forDebugRoomLevelReset) RoomLevel::SetValue(0);
  const int coin = CurrentCoin();
  if (_roomTotalCoin) _roomTotalCoin->SetText(std::to_string(coin));
  UpdateBadge(coin);

  if (TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr()) {
    Ref<RoomManager> self(this);
    // The stream hands over the current total at once, and Pairwise needs two values, so
    // subscribing alone triggers nothing; that is why the label and badge are set by hand above.
    // With 300 coins at the start, a drop to 200 gives the first pair, (300, 200).
    wallet->OnChangedCoin()
        .Pairwise()
        .Subscribe([self](const std::pair<int, int>& change) {
          if (RoomManager* room = self.Get()) room->OnCoinChanged(change.first, change.second);
        })
        .AddTo(&Owner());
  } else {
    Log::Warning("RoomManager: no coin wallet; the room's total and badge do not follow coin changes");
  }

  if (_roomOpenBtn) _roomOpenBtn->OnClickAsObservable().Subscribe([this] { Open(); }).AddTo(&Owner());
  if (_roomCloseBtn) _roomCloseBtn->OnClickAsObservable().Subscribe([this] { Close(); }).AddTo(&Owner());
  if (_buyBtn) _buyBtn->OnClickAsObservable().Subscribe([this] { OnBuyClicked(); }).AddTo(&Owner());

  const int level = RoomLevelNow();
  ShowItemsUpTo(level);
  ApplyVisibles(level);
  // Stands in for the stage flow's start-up check, so the button is right before the first fetch too.
  ShowOpenBtnIfneed();
}

// With eight items, a stored 11 plays as 8 and a stored -2 as 0. _reportedLevel can start at 0
// because 0 is valid for any list, even an empty one, so it never hides a bad value.
int RoomManager::RoomLevelNow() const {
  const int stored = RoomLevel::Value();
  const int last = ItemCount();
  if (stored >= 0 && stored <= last) return stored;
  const int played = stored < 0 ? 0 : last;
  if (stored == _reportedLevel) return played;
  _reportedLevel = stored;
  ReportRejected(std::string("RoomManager: stored \"") + RoomLevel::KEY + "\"",
                 std::to_string(stored) + " is outside 0.." + std::to_string(last),
                 "the room is shown with " + std::to_string(played) + " items");
  return played;
}

bool RoomManager::IsOpen() const { return _roomPanel && _roomPanel->ActiveSelf(); }

void RoomManager::ShowOpenBtnIfneed() {
  Log::Info("ShowOpenBtnIfneed");
  // Hidden first, so each early return below leaves the button hidden.
  SetShown(_roomOpenBtn, false);
  const int cleared = ClearedStageLevel::Value();
  RemoteConfigDataStore* config = RemoteConfigDataStore::Instance();
  if (!config) return;  // no settings to judge by: the button stays hidden
  // The setting is compared with the stage after the last cleared one: a value of 11 shows the
  // button once 10 stages are cleared, while 10.5 still hides it at 9 because 10.5 > 10.
  const float firstShow = config->RoomBtnFirstShow.Value;
  Log::Info("cleared: " + std::to_string(cleared));
  Log::Info("roomfirst: " + FloatText(firstShow));
  // As floats, in doubles, so that a cleared level near INT_MAX cannot overflow the + 1.
  if (static_cast<double>(firstShow) > static_cast<double>(cleared) + 1.0) return;
  Log::Info("ShowOpenBtnIfneed: True");
  SetShown(_roomOpenBtn, true);
}

int RoomManager::CalcNeedCoin(int nextLevel) const { return _forDebug ? 1 : PRICE_STEP * nextLevel; }

void RoomManager::UpdateBadge(int coin) {
  const int level = RoomLevelNow();
  SetShown(_badge, coin >= CalcNeedCoin(level + 1) && level < ItemCount());
}

void RoomManager::OnCoinChanged(int previous, int next) {
  UpdateBadge(next);
  SetBuyBtnState(RoomLevelNow() + 1);
  StartRoutine(AnimateCoinCount(previous, next, COIN_COUNT_SECONDS));
}

// Picks one of three modes. For item 3 at 300 coins, a total of 350 gives the coin mode; 250 gives
// the ad mode, or a disabled button showing the price if this visit's reward is used. Past the
// last item the button is disabled whatever the total.
void RoomManager::SetBuyBtnState(int nextLevel) {
  const int need = CalcNeedCoin(nextLevel);
  if (_needCoinText) _needCoinText->SetText(std::to_string(need));
  bool enabled = true;
  if (CurrentCoin() >= need && nextLevel <= ItemCount()) {
    SetShown(_coinImage, true);
    SetShown(_rewardImage, false);
    _rewardOn = false;
  } else if (_buyReward || nextLevel > ItemCount()) {
    SetShown(_coinImage, true);
    SetShown(_rewardImage, false);
    _rewardOn = false;
    enabled = false;
  } else {
    SetShown(_coinImage, false);
    SetShown(_rewardImage, true);
    if (_needCoinText) _needCoinText->SetText(_rewardWord);
    _rewardOn = true;
  }
  if (_buyBtn) _buyBtn->SetInteractable(enabled);
  if (!_buyBtnAnim) return;
  if (enabled) {
    _buyBtnAnim->SetSpeed(1);
  } else {
    // Rests on the first frame of its idle state.
    _buyBtnAnim->Play(NORMAL_STATE, 0, 0);
    _buyBtnAnim->SetSpeed(0);
  }
}

void RoomManager::OnBuyClicked() {
  // _rewardOn was set by the last SetBuyBtnState call, so the tap follows the mode the button is
  // showing.
  if (_rewardOn) {
    BuyWithReward();
  } else {
    BuyWithCoins();
  }
}

void RoomManager::BuyWithCoins() {
  TotalCoinObserver* wallet = TotalCoinObserver::SingletonPtr();
  if (!wallet) return;
  const int level = RoomLevelNow();
  const int price = CalcNeedCoin(level + 1);
  if (wallet->Coin.Value() < price || level >= ItemCount()) return;
  // Stored before the coins go, so the coin-change handler already sees the following item.
  RoomLevel::SetValue(level + 1);
  // This change reaches OnCoinChanged, which refreshes the badge, button and label, so no direct
  // refresh is needed here. From level 2 with 350 coins, level 3 is stored, 50 coins remain and
  // the button moves on to item 4 at 400.
  wallet->Coin.SetValue(wallet->Coin.Value() - price);
  ActivateNewRoomItem(level + 1);
}

void RoomManager::BuyWithReward() {
  if (RoomLevelNow() >= ItemCount()) return;
  Ref<RoomManager> self(this);
  auto pay = [self] {
    if (RoomManager* room = self.Get()) room->GrantRewardedItem();
  };
  if (RewardIntegrator* integrator = RewardIntegrator::SingletonPtr()) {
    integrator->ShowReward(pay);
  } else {
    Log::Warning("RoomManager: no rewarded-ad wrapper; the item is given without an ad");
    pay();
  }
}

void RoomManager::GrantRewardedItem() {
  // The level is read at payout, not at the tap, so an item bought while the ad was running is not
  // granted twice.
  const int level = RoomLevelNow();
  // A late payout after the last item has nothing left to give: the level never passes the list.
  if (level >= ItemCount()) {
    Log::Warning("RoomManager: a rewarded payout arrived with every item bought; nothing is given");
    return;
  }
  // Stored before the activation, because ActivateNewRoomItem reads the level back to choose the
  // decorations.
  RoomLevel::SetValue(level + 1);
  ActivateNewRoomItem(level + 1);
  // Set before the button is refreshed, otherwise the refresh could offer a second ad in the same
  // visit. The refresh is explicit because no coins change here. From level 2, item 3 is given and
  // the button moves to item 4, hence level + 2.
  _buyReward = true;
  SetBuyBtnState(level + 2);
}

void RoomManager::ShowItemsUpTo(int roomLevel) {
  // Entry i holds item i + 1, so level 3 shows entries 0, 1 and 2 and hides the rest.
  for (int i = 0; i < ItemCount(); ++i) SetShown(_roomItems[static_cast<std::size_t>(i)], i < roomLevel);
}

void RoomManager::ApplyVisibles(int roomLevel) {
  for (const VisibleSet& set : _visibles) SetShown(set.Item, set.IsVisibleAt(roomLevel));
}

// `level` is the 1-based number of the item just bought, and the caller must already have stored
// it as the room level.
void RoomManager::ActivateNewRoomItem(int level) {
  if (level < 1 || level > ItemCount()) {
    Log::Warning("RoomManager: there is no room item " + std::to_string(level) + "; nothing is shown");
    return;
  }
  Image* item = _roomItems[static_cast<std::size_t>(level - 1)].Get();
  if (item) item->Owner().SetActive(true);
  ApplyVisibles(RoomLevelNow());
  if (item && _newItemEff) {
    // The effect bursts at the child named CRACKER_POS, or at the item itself if there is none.
    // With several such children the last one wins.
    SceneObject* cracker = nullptr;
    for (const auto& child : item->Owner().Children()) {
      if (child->Name() == CRACKER_POS) cracker = child.get();
    }
    const RectTransform& at = cracker ? cracker->Transform() : item->Transform();
    _newItemEff->Transform().SetPosition(at.Position());
    _newItemEff->Play();
  }
  if (AnalyticsEventSender* sender = AnalyticsEventSender::Instance()) sender->PostEventOnBuyRoomItem(level);
}

Routine RoomManager::AnimateCoinCount(int prev, int next, float duration) {
  // Progress comes from engine time, not a frame count, so the duration holds at any frame rate.
  // Going from 300 to 200 over one second, the label reads 275 after a quarter of a second.
  const double start = GetEngine().Time();
  double elapsed = 0;
  while (elapsed < duration) {
    co_await NextFrame{};
    elapsed = GetEngine().Time() - start;
    // Capped at 1, so a long last frame ends exactly on `next` instead of running past it.
    const double t = std::min(1.0, elapsed / duration);
    const double shown = static_cast<double>(prev) + (static_cast<double>(next) - prev) * t;
    if (_roomTotalCoin) _roomTotalCoin->SetText(std::to_string(static_cast<long long>(shown)));
  }
}

void RoomManager::Open() {
  // Each opening makes the rewarded item available again. The flag must be cleared before
  // SetBuyBtnState, which reads it.
  _buyReward = false;
  SetBuyBtnState(RoomLevelNow() + 1);
  SetShown(_roomPanel, true);
  SetShown(_roomItemsPanel, true);
  ShowRoomCharacter();
}

void RoomManager::Close() {
  SetShown(_roomPanel, false);
  SetShown(_roomItemsPanel, false);
  // The character lasts for one visit; the next Open() draws a new one.
  if (SceneObject* character = roomCharacter.Get()) Destroy(character);
  roomCharacter.Reset();
}

void RoomManager::ShowRoomCharacter() {
  if (SceneObject* character = roomCharacter.Get()) Destroy(character);
  roomCharacter.Reset();
  if (roomCharacterPositionList.empty()) return;
  // Seeded once, so later openings continue the same random sequence instead of repeating the
  // first draw.
  if (!_seeded) {
    _random.seed(seed);
    _seeded = true;
  }
  auto pick = [this](std::size_t count) {
    // `count` must be at least 1, since 0 - 1 would wrap to a huge index. Both lists are therefore
    // checked for emptiness before their draw.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random);
  };
  const RoomCharacterPosition& place = roomCharacterPositionList[pick(roomCharacterPositionList.size())];
  if (place.characterTemplates.empty()) return;
  const SceneObject* chosen = place.characterTemplates[pick(place.characterTemplates.size())].Get();
  RectTransform* at = place.characterPosition.Get();
  if (!chosen || !at) return;
  // The copy becomes a child of the chosen spot and keeps the template's relative placement, so
  // moving the spot moves where characters stand.
  SceneObject* copy = CopyUiElement(*chosen, &at->Owner());
  copy->SetActive(true);
  roomCharacter = copy;
}

}  // namespace dm
