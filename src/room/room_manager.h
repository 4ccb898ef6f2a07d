// The room screen: items bought one at a time with coins (or once per visit for a rewarded ad),
// decorations shown by room level, a character placed at each opening, and the stage screen's
// button that opens it.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/reactive.h"

namespace dm {

class Animator;
class Button;
class Image;
class ParticleSystem;
class RectTransform;
class Text;

class RoomManager : public Component {
 public:
  // A decoration visible only within a range of room levels.
  struct VisibleSet {
    int StartLevel = 0;
    int EndLevel = -1;  // last level shown; negative: no upper bound
    Ref<SceneObject> Item;

    bool IsVisibleAt(int roomLevel) const { return roomLevel >= StartLevel && (roomLevel <= EndLevel || EndLevel < 0); }
  };

  // A place in the room and the characters that may stand there.
  struct RoomCharacterPosition {
    Ref<RectTransform> characterPosition;
    std::vector<Ref<SceneObject>> characterTemplates;
  };

  static constexpr int PRICE_STEP = 100;
  static constexpr float COIN_COUNT_SECONDS = 1.0f;
  static constexpr float FETCHED_DELAY_SECONDS = 0.05f;
  static constexpr const char* NORMAL_STATE = "Normal";
  static constexpr const char* CRACKER_POS = "CrackerPos";

  // Set up by the scene.
  Ref<Button> _roomOpenBtn;
  Ref<Button> _roomCloseBtn;
  Ref<SceneObject> _roomPanel;
  Ref<SceneObject> _roomItemsPanel;
  std::vector<Ref<Image>> _roomItems;  // purchase order: item k is entry k - 1
  Ref<Button> _buyBtn;
  Ref<Animator> _buyBtnAnim;
  Ref<Image> _coinImage;
  Ref<Image> _rewardImage;
  std::string _rewardWord = "Free";
  Ref<Text> _needCoinText;
  Ref<Text> _roomTotalCoin;
  Ref<SceneObject> _badge;
  std::vector<VisibleSet> _visibles;
  Ref<ParticleSystem> _newItemEff;
  bool _forDebug = false;
  bool _forDebugRoomLevelReset = false;
  std::vector<RoomCharacterPosition> roomCharacterPositionList;
  unsigned seed = 1;  // the character draw, so a headless run with one seed places the same ones

  Ref<SceneObject> roomCharacter;

  void Awake() override;
  void Start() override;

  void ShowOpenBtnIfneed();
  int CalcNeedCoin(int nextLevel) const;
  void SetBuyBtnState(int nextLevel);
  void ActivateNewRoomItem(int level);
  Routine AnimateCoinCount(int prev, int next, float duration);
  void ShowRoomCharacter();

  // The button taps, also callable directly.
  void Open();
  void Close();
  void OnBuyClicked();
  // The rewarded ad's payout: the next item for free, unless every item is already bought.
  void GrantRewardedItem();

  // The number of items, M.
  int ItemCount() const { return static_cast<int>(_roomItems.size()); }
  // The stored room level as the room plays it: a stored value outside 0..M is played as the
  // nearest end of that range, with a warning, and left in the store as it is.
  int RoomLevelNow() const;
  bool IsOpen() const;
  bool RewardOn() const { return _rewardOn; }
  bool BuyReward() const { return _buyReward; }

 private:
  void OnCoinChanged(int previous, int next);
  void UpdateBadge(int coin);
  void ApplyVisibles(int roomLevel);
  void ShowItemsUpTo(int roomLevel);
  void BuyWithCoins();
  void BuyWithReward();
  void OnFetched();

  bool _buyReward = false;
  bool _rewardOn = false;
  std::mt19937 _random;
  bool _seeded = false;
  // The last bad stored level reported, so one bad value gives one warning, not one per coin change.
  mutable int _reportedLevel = 0;
};

}  // namespace dm
