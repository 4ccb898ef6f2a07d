// A small room for the room manager's tests: plain coloured items (some with a "CrackerPos" marker),
// two decorations, the buy button with its icons, label and animator, and two character spots, on
// an in-memory store with the coin wallet.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/total_coin_observer.h"
#include "room/room_manager.h"
#include "state/room_level.h"
#include "state/total_coin.h"
#include "support/memory_store.h"
#include "support/ui_fixture.h"

namespace dm::test {

// What the buy button shows and does.
struct BuyLook {
  bool coinIcon = false;
  bool rewardIcon = false;
  bool interactable = false;
  std::string text;
  // The animator's playback speed: 1 while the button can be tapped, 0 when it is disabled and its
  // animation stands still.
  float animSpeed = 0;

  // Compares the float exactly, which works here because the expected speeds are the whole numbers
  // 0 and 1.
  bool operator==(const BuyLook&) const = default;
};

// GoogleTest prints a BuyLook through this operator when a comparison fails, so both looks can be
// read in the message.
inline std::ostream& operator<<(std::ostream& out, const BuyLook& look) {
  return out << "{coin " << look.coinIcon << ", reward " << look.rewardIcon << ", interactable "
             << look.interactable << ", \"" << look.text << "\", speed " << look.animSpeed << "}";
}

// A function in spite of its constant-like name: it returns the look for a price the player can
// pay, with the coin icon, a live button and a running animation. The values follow the field
// order of BuyLook, so a reordered field changes their meaning.
inline const BuyLook kPriceLook(const std::string& price) { return {true, false, true, price, 1}; }
inline const BuyLook kRewardLook{false, true, true, "Free", 1};
// The coin icon and price stay visible, but the button takes no taps and its animation is stopped.
inline const BuyLook kDisabledLook(const std::string& price) { return {true, false, false, price, 0}; }

// Builds the scene by hand and wires the room manager's fields to it. The pointers below are null
// until MakeRoom has run, and MakeRoom appends to the item and character lists, so a test calls it
// once.
class RoomFixture : public UiFixture {
 protected:
  // Stored values set before this call are the ones the room starts with; Start has run on return.
  RoomManager& MakeRoom(int itemCount = 4, std::vector<RoomManager::VisibleSet> visibles = {}) {
    // The wallet comes first: it reads the stored total at creation and has to be there when the
    // room's Start runs.
    wallet = Create("Wallet")->AddComponent<TotalCoinObserver>();
    SceneObject* canvas = &MakeCanvas("RoomCanvas")->Owner();
    SceneObject* openObject = MakeTarget(canvas, "BtnRoomOpen", {80, 80}, {200, -400});
    badge = Create("Badge", openObject);
    panel = Create("RoomPanel", canvas);
    panel->Transform().Place({0, 0}, {0, 0}, {0, 0});
    items = Create("RoomItems", canvas);
    for (int i = 0; i < itemCount; ++i) {
      // Names count from 1, like room levels: itemImages[0] is "Item1", the item bought on the way
      // to level 1.
      SceneObject* item = Create("Item" + std::to_string(i + 1), items);
      item->Transform().Place({0.5f, 0.5f}, {40, 40}, {-200.0f + 50.0f * static_cast<float>(i), 100});
      auto* image = item->AddComponent<Image>();
      // Even items carry two markers: the effect goes to the last one.
      if (i % 2 == 1) {
        Create("CrackerPos", item)->Transform().Place({0.5f, 0.5f}, {4, 4}, {0, 30});
        Create("CrackerPos", item)->Transform().Place({0.5f, 0.5f}, {4, 4}, {10, 60});
      }
      itemImages.push_back(image);
    }
    SceneObject* buyObject = MakeTarget(panel, "BtnBuy", {200, 80}, {0, -300});
    coinIcon = Create("CoinIcon", buyObject)->AddComponent<Image>();
    rewardIcon = Create("RewardIcon", buyObject)->AddComponent<Image>();
    needCoin = Create("NeedCoin", buyObject)->AddComponent<Text>();
    animator = buyObject->AddComponent<Animator>();
    AnimatorState normal(RoomManager::NORMAL_STATE, 1.0f);
    normal.tracks.push_back({"", AnimatedProperty::LocalScale, {{0, 1}, {0.5f, 1.1f}, {1, 1}}});
    animator->AddState(normal);
    totalText = Create("RoomTotalCoin", canvas)->AddComponent<Text>();
    effect = Create("NewItemEffect", items)->AddComponent<ParticleSystem>();
    // Taken by reference, so the created decoration is stored in the set before the list is moved
    // into the room. Tests can therefore give a range alone, such as {2, 3, {}}.
    for (auto& set : visibles) {
      if (!set.Item) set.Item = Create("Decoration", items);
    }
    SceneObject* templates = Create("Templates", canvas);
    for (const char* name : {"Cat", "Dog", "Bunny"}) {
      SceneObject* character = Create(name, templates);
      character->AddComponent<Image>();
      characterTemplates.push_back(character);
    }
    // The shared parent is switched off, so the templates stay out of sight while their own active
    // flags remain on.
    templates->SetActive(false);
    spots = {Create("SpotA", items), Create("SpotB", items)};

    // Made last, when the objects it refers to exist. Its fields are filled in before the step
    // below, which is where Start runs.
    room = Create("RoomManager")->AddComponent<RoomManager>();
    room->_roomOpenBtn = openObject->AddComponent<Button>();
    room->_roomCloseBtn = MakeTarget(panel, "BtnRoomClose", {60, 60}, {200, 400})->AddComponent<Button>();
    room->_roomPanel = panel;
    room->_roomItemsPanel = items;
    for (Image* image : itemImages) room->_roomItems.push_back(image);
    room->_buyBtn = buyObject->AddComponent<Button>();
    room->_buyBtnAnim = animator;
    room->_coinImage = coinIcon;
    room->_rewardImage = rewardIcon;
    room->_needCoinText = needCoin;
    room->_roomTotalCoin = totalText;
    room->_badge = badge;
    room->_visibles = std::move(visibles);
    room->_newItemEff = effect;
    room->roomCharacterPositionList.push_back({&spots[0]->Transform(), characterTemplates});
    // The second spot leaves out the dog, so a test can tell whether a character was picked from
    // its own spot's list.
    room->roomCharacterPositionList.push_back({&spots[1]->Transform(), {characterTemplates[0], characterTemplates[2]}});
    panel->SetActive(false);
    items->SetActive(false);
    // Runs Start with the panel and items already hidden, as in a closed room.
    Step();
    return *room;
  }

  // Reads each icon's own active flag, so the answer does not depend on whether the panel around
  // it is open.
  BuyLook Look() const {
    return {coinIcon->Owner().ActiveSelf(), rewardIcon->Owner().ActiveSelf(), room->_buyBtn->Interactable(),
            needCoin->GetText(), animator->Speed()};
  }
  std::vector<bool> ItemsShown() const {
    std::vector<bool> shown;
    for (Image* image : itemImages) shown.push_back(image->Owner().ActiveSelf());
    return shown;
  }
  // The first `count` of the room's items shown, the rest hidden.
  std::vector<bool> FirstShown(int count) const {
    std::vector<bool> shown(itemImages.size(), false);
    // A count beyond the list shows all items, and zero or less shows none: with four items,
    // FirstShown(2) is true, true, false, false.
    for (int i = 0; i < count && i < static_cast<int>(shown.size()); ++i) shown[static_cast<std::size_t>(i)] = true;
    return shown;
  }
  // Goes through the wallet and not the store, so that the room is told of the change.
  void SetCoin(int coin) { wallet->Coin.SetValue(coin); }
  int Coin() const { return wallet->Coin.Value(); }

  ScopedMemoryPrefs prefs;
  TotalCoinObserver* wallet = nullptr;
  RoomManager* room = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* items = nullptr;
  SceneObject* badge = nullptr;
  std::vector<Image*> itemImages;
  Image* coinIcon = nullptr;
  Image* rewardIcon = nullptr;
  Text* needCoin = nullptr;
  Text* totalText = nullptr;
  Animator* animator = nullptr;
  ParticleSystem* effect = nullptr;
  std::vector<Ref<SceneObject>> characterTemplates;
  std::vector<SceneObject*> spots;
};

}  // namespace dm::test
