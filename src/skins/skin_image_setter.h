// The pen skins: which are unlocked and which one is selected, both kept in the store, and the
// selected skin's picture on the pen cursor and on the collection button.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/reactive.h"
#include "platform/ui/image.h"
#include "skins/skin_image_set.h"

namespace dm {

// The store keys the game scene gives the setter (listed by "doodlemere prefs keys").
inline constexpr const char* kPenSkinUnlockStatesKey = "PenSkinUnlockStates";
inline constexpr const char* kPenSkinSelectedKey = "PenSkinSelected";

class SkinImageSetter : public Component {
 public:
  using UnlockMap = std::map<int, bool>;

  // Set up by the scene before creation. The list holds at least one skin, with unique ids; its
  // first entry is the free starting skin, and presents unlock the others in list order.
  std::string _unlockStatePrefsKey = kPenSkinUnlockStatesKey;
  std::string _selectedIndexPrefsKey = kPenSkinSelectedKey;
  std::vector<SkinImageSet> _skinSets;
  Ref<Image> _targetSkin;
  Ref<Image> _collectionSkinBtnImage;

  // Creation: reads both stored values, merges the unlock map over the list and writes both back.
  void Awake() override;

  // Always replaces the map (and so notifies and stores), also for a skin unlocked already.
  void Unlock(int skinId);
  // Selecting the current id again does nothing.
  void Select(int skinId);
  bool IsUnlockCompleted() const;
  // The first locked skin in list order; none when every listed skin is unlocked.
  std::optional<SkinImageSet> NextSkin() const;

  const std::vector<SkinImageSet>& SkinSetList() const { return _skinSets; }
  const std::map<int, SkinImageSet>& SkinSetDic() const { return _skinSetDic; }
  int SelectedSkinId() const { return _selected.Value(); }
  // The selected id's skin; the first skin if the id is not listed (an empty record without skins).
  const SkinImageSet& SelectedSkin() const;
  // The current map (empty before creation); changes go through Unlock.
  const UnlockMap& UnlockedStates() const;

  Observable<int> OnSelectedIdChanged() const { return _selected.AsObservable(); }
  Observable<SkinImageSet> OnSelectedSkinChanged() const;
  Observable<UnlockMap> OnUnlockedStatesChanged() const;
  Observable<std::optional<SkinImageSet>> OnNextSkinChanged() const;

 private:
  // The stored id if the list holds it (after the dic is filled), else fallbackId.
  int ReadStoredSelection(int fallbackId) const;
  UnlockMap BuildSkinDicAndDefaultMap();
  void ApplySelection(int skinId);
  void WriteUnlockStates(const UnlockMap& states) const;
  std::optional<SkinImageSet> FirstLocked(const UnlockMap& states) const;

  std::map<int, SkinImageSet> _skinSetDic;
  ReactiveProperty<int> _selected;
  // Every change assigns a new map object, so a replacement notifies even with equal contents.
  ReactiveProperty<std::shared_ptr<const UnlockMap>> _unlockStateDic;
  Subscription _selectionApplier;
  Subscription _unlockWriter;
};

}  // namespace dm
