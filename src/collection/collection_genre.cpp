// Filling and updating the tiles of one genre.
#include "collection/collection_genre.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "skins/skin_image_setter.h"

namespace dm {
namespace {

// Shows skins on the tiles of its pages and relays the pages' taps. Init pairs tiles and skins by
// position and records how many were filled; SelectItem and SetUnlockState work on those tiles
// alone, so they change nothing before Init. Taps enter two subjects that outside code observes,
// and Start subscribes the genre to its own selection stream, so a tap also moves the outline.
bool UnlockedIn(const CollectionGenre::UnlockMap& states, int id) {
  const auto it = states.find(id);
  return it != states.end() && it->second;
}

}  // namespace

void CollectionGenre::Start() {
  const Ref<CollectionGenre> self(this);
  _selectSbj.Subscribe([self](const int& id) {
    if (CollectionGenre* genre = self.Get()) genre->SelectItem(id);
  }).AddTo(&Owner());
}

std::vector<CollectionItem*> CollectionGenre::Tiles() const {
  std::vector<CollectionItem*> tiles;
  for (const Ref<CollectionPage>& page : Pages) {
    if (!page) continue;
    for (const Ref<CollectionItem>& item : page->Items()) {
      if (item) tiles.push_back(item.Get());
    }
  }
  return tiles;
}

std::vector<CollectionItem*> CollectionGenre::FilledTiles() const {
  std::vector<CollectionItem*> tiles = Tiles();
  // Checked first because resize would otherwise pad the list with null pointers if tiles have
  // gone since Init.
  if (tiles.size() > _filled) tiles.resize(_filled);
  return tiles;
}

void CollectionGenre::Init(const std::vector<SkinImageSet>& skinSetList, const UnlockMap& unlockedStates,
                           int selectedId) {
  const std::vector<CollectionItem*> tiles = Tiles();
  // Hiding all tiles first keeps a repeated Init with a shorter list from leaving earlier skins on
  // show.
  for (CollectionItem* tile : tiles) tile->Owner().SetActive(false);
  if (skinSetList.size() > tiles.size()) {
    Log::Warning("CollectionGenre: " + std::to_string(skinSetList.size()) + " skins but only " +
                 std::to_string(tiles.size()) + " tiles; the last skins are not shown");
  }
  _filled = std::min(tiles.size(), skinSetList.size());
  for (std::size_t p = 0; p < _filled; ++p) {
    CollectionItem& tile = *tiles[p];
    tile.ItemId = skinSetList[p].Id;
    tile.SetIcon(skinSetList[p].CollectionIcon);
    tile.Owner().SetActive(true);
    tile.SetSelected(selectedId == tile.ItemId);
    tile.SetSkinActive(UnlockedIn(unlockedStates, tile.ItemId));
  }
  // Subscribing again on a second Init would deliver each tap twice.
  if (_pagesForwarded) return;
  _pagesForwarded = true;
  for (const Ref<CollectionPage>& page : Pages) {
    if (!page) continue;
    Subject<int> select = _selectSbj;
    Subject<int> activate = _activateSbj;
    // The handlers capture the subjects, not the genre, and their subscriptions are tied to the
    // page's object.
    page->OnSelected().Subscribe([select](const int& id) { select.OnNext(id); }).AddTo(&page->Owner());
    page->OnActivated().Subscribe([activate](const int& id) { activate.OnNext(id); }).AddTo(&page->Owner());
  }
}

void CollectionGenre::SelectItem(int selectedId) {
  for (CollectionItem* tile : FilledTiles()) tile->SetSelected(tile->ItemId == selectedId);
}

void CollectionGenre::SetUnlockState(const UnlockMap& unlockedStates) {
  // Tiles without a skin stay hidden: their ids mean nothing.
  for (CollectionItem* tile : FilledTiles()) {
    // Presence in the map decides visibility, the value decides the lock: {3: false} shows tile 3
    // locked, while a tile whose id is absent is hidden.
    tile->Owner().SetActive(unlockedStates.count(tile->ItemId) > 0);
    tile->SetSkinActive(UnlockedIn(unlockedStates, tile->ItemId));
  }
}

}  // namespace dm
