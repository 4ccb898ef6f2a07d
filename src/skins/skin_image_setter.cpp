// Creation of the pen-skin state from the store, and its changes.
#include "skins/skin_image_setter.h"

#include <algorithm>
#include <string>

#include "platform/checked.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "state/prefs_utility.h"

namespace dm {

// Restores the selected skin and the unlock map from the store, then keeps store, pen cursor and
// collection button in step with them. The order matters: the id lookup is filled first because
// the stored selection is checked against it, and the subscriptions come last so that they write
// merged values, not half-read ones. After that, Select and Unlock only change the two reactive
// values, and the subscriptions do the saving and drawing.
void SkinImageSetter::Awake() {
  // The steps below take the list's first entry, which an empty list doesn't have. Returning here
  // also leaves the stored values untouched, as nothing is subscribed.
  if (_skinSets.empty()) {
    Log::Error("SkinImageSetter: the skin list is empty; no pen skin can be shown or stored");
    return;
  }
  const UnlockMap defaults = BuildSkinDicAndDefaultMap();
  _selected.SetValue(ReadStoredSelection(_skinSets.front().Id));

  // An absent key, or stored text that reads as no map, gives the default; both then get every
  // listed id that is missing, as locked (the first skin too, once a map was stored without it).
  UnlockMap loaded = PrefsUtility::LoadDict(_unlockStatePrefsKey, defaults);
  for (const auto& [id, unlocked] : defaults) {
    (void)unlocked;
    // Keeps what is already in the map: stored {0: true, 1: true} with a list of ids 0 to 3
    // becomes {0: true, 1: true, 2: false, 3: false}. Stored ids that are no longer listed stay
    // too.
    loaded.try_emplace(id, false);
  }
  _unlockStateDic.SetValue(std::make_shared<const UnlockMap>(std::move(loaded)));

  _selectionApplier = _selected.Subscribe([this](const int& id) { ApplySelection(id); });
  _unlockWriter = _unlockStateDic.Subscribe([this](const std::shared_ptr<const UnlockMap>& states) {
    if (states) WriteUnlockStates(*states);
  });
}

int SkinImageSetter::ReadStoredSelection(int fallbackId) const {
  KeyValueStore& store = Prefs::Store();
  if (!store.HasKey(_selectedIndexPrefsKey)) return fallbackId;
  // The type is checked before the read, so a value of another type is reported and not mistaken
  // for an id.
  if (store.TypeOf(_selectedIndexPrefsKey) != KeyValueStore::Type::Int) {
    ReportRejected("stored \"" + _selectedIndexPrefsKey + "\"", "is not an integer",
                   "selecting the first skin, " + std::to_string(fallbackId));
    return fallbackId;
  }
  const int stored = store.GetInt(_selectedIndexPrefsKey, fallbackId);
  if (_skinSetDic.count(stored) > 0) return stored;
  ReportRejected("stored \"" + _selectedIndexPrefsKey + "\" " + std::to_string(stored),
                 "is not the id of a listed pen skin", "selecting the first skin, " + std::to_string(fallbackId));
  return fallbackId;
}

SkinImageSetter::UnlockMap SkinImageSetter::BuildSkinDicAndDefaultMap() {
  UnlockMap defaults;
  for (const SkinImageSet& skin : _skinSets) {
    // emplace leaves an existing entry alone, so with a repeated id the lookup keeps the first
    // skin.
    if (!_skinSetDic.emplace(skin.Id, skin).second) {
      Log::Error("SkinImageSetter: pen skin id " + std::to_string(skin.Id) + " is listed twice; the first entry counts");
    }
    defaults.emplace(skin.Id, false);
  }
  // Overwrites the false that the loop stored for the first skin. The caller must have ruled out
  // an empty list.
  defaults[_skinSets.front().Id] = true;
  return defaults;
}

// Works on a copy, because the current map is shared as const with whoever received it. An id that
// isn't listed is added and stored as well.
void SkinImageSetter::Unlock(int skinId) {
  UnlockMap next = UnlockedStates();
  next[skinId] = true;
  _unlockStateDic.SetValue(std::make_shared<const UnlockMap>(std::move(next)));
}

void SkinImageSetter::Select(int skinId) { _selected.SetValue(skinId); }

// Looks at every entry of the map, also at ids no longer listed. An empty map counts as complete,
// so this is true before creation.
bool SkinImageSetter::IsUnlockCompleted() const {
  const UnlockMap& states = UnlockedStates();
  return std::all_of(states.begin(), states.end(), [](const auto& entry) { return entry.second; });
}

std::optional<SkinImageSet> SkinImageSetter::NextSkin() const {
  if (IsUnlockCompleted()) return std::nullopt;
  return FirstLocked(UnlockedStates());
}

// Takes the map as a parameter so that OnNextSkinChanged can pass the one it was just given. A
// listed id that the map lacks is skipped, not treated as locked.
std::optional<SkinImageSet> SkinImageSetter::FirstLocked(const UnlockMap& states) const {
  for (const SkinImageSet& skin : _skinSets) {
    const auto it = states.find(skin.Id);
    if (it != states.end() && !it->second) return skin;
  }
  // Only ids the list no longer holds are locked: nothing left to win.
  return std::nullopt;
}

// Returns a reference, so the fallback for an empty list is a static that outlives the call.
const SkinImageSet& SkinImageSetter::SelectedSkin() const {
  static const SkinImageSet kNoSkin;
  const auto it = _skinSetDic.find(_selected.Value());
  if (it != _skinSetDic.end()) return it->second;
  return _skinSets.empty() ? kNoSkin : _skinSets.front();
}

const SkinImageSetter::UnlockMap& SkinImageSetter::UnlockedStates() const {
  static const UnlockMap kNoMap;
  const std::shared_ptr<const UnlockMap>& states = _unlockStateDic.Value();
  return states ? *states : kNoMap;
}

void SkinImageSetter::ApplySelection(int skinId) {
  // Stores the id as given, even if SelectedSkin falls back to the first skin for the pictures.
  Prefs::Store().SetInt(_selectedIndexPrefsKey, skinId);
  const SkinImageSet& skin = SelectedSkin();
  if (_targetSkin) _targetSkin->SetSprite(skin.Applyed);
  if (_collectionSkinBtnImage) _collectionSkinBtnImage->SetSprite(skin.Applyed);
}

void SkinImageSetter::WriteUnlockStates(const UnlockMap& states) const {
  PrefsUtility::SaveDict(_unlockStatePrefsKey, states);
}

Observable<SkinImageSet> SkinImageSetter::OnSelectedSkinChanged() const {
  // Mapped through the setter itself, so an unlisted id shows as SelectedSkin() does.
  const Ref<const SkinImageSetter> self(this);
  return OnSelectedIdChanged().Select([self](const int&) { return self ? self->SelectedSkin() : SkinImageSet{}; });
}

Observable<SkinImageSetter::UnlockMap> SkinImageSetter::OnUnlockedStatesChanged() const {
  Observable<std::shared_ptr<const UnlockMap>> source = _unlockStateDic.AsObservable();
  return Observable<UnlockMap>([source](Observable<UnlockMap>::Observer observer) {
    return source.Subscribe([observer](const std::shared_ptr<const UnlockMap>& states) {
      // Before creation the property holds no map; that state is not passed on.
      if (states) observer(*states);
    });
  });
}

Observable<std::optional<SkinImageSet>> SkinImageSetter::OnNextSkinChanged() const {
  const Ref<const SkinImageSetter> self(this);
  return OnUnlockedStatesChanged().Select([self](const UnlockMap& states) -> std::optional<SkinImageSet> {
    // Judges the map that was delivered, not the current one. With {0: true, 1: false, 2: false}
    // it yields skin 1, and once all are true it yields none.
    const bool complete = std::all_of(states.begin(), states.end(), [](const auto& entry) { return entry.second; });
    if (complete || !self) return std::nullopt;
    return self->FirstLocked(states);
  });
}

}  // namespace dm
