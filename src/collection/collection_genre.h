// The pages of one kind of collectible (the pen skins): fills the tiles from the skin list, keeps
// their outline and lock in line, and gathers every page's taps.
#pragma once

#include <map>
#include <vector>

#include "collection/collection_page.h"
#include "platform/component.h"
#include "platform/reactive.h"
#include "skins/skin_image_set.h"

namespace dm {

class SkinImageSetter;

class CollectionGenre : public Component {
 public:
  using UnlockMap = std::map<int, bool>;

  // Set up by the scene.
  Ref<dm::SkinImageSetter> SkinImageSetter;
  std::vector<Ref<CollectionPage>> Pages;

  // The genre outlines whatever its own pages ask to select.
  void Start() override;

  // Tile p of the page sequence shows skin p; tiles beyond the list stay hidden, and skins beyond
  // the tiles are reported and not shown.
  void Init(const std::vector<SkinImageSet>& skinSetList, const UnlockMap& unlockedStates, int selectedId);
  // Outlines the tile with that id and no other.
  void SelectItem(int selectedId);
  // Shows exactly the tiles whose id the map holds, locked unless the map says unlocked.
  void SetUnlockState(const UnlockMap& unlockedStates);

  Observable<int> OnSelected() const { return _selectSbj.AsObservable(); }
  Observable<int> OnActivated() const { return _activateSbj.AsObservable(); }

  // The tiles of all pages, in page order and within a page in item order.
  std::vector<CollectionItem*> Tiles() const;
  // The tiles Init gave a skin: the first min(skins, tiles) of Tiles().
  std::vector<CollectionItem*> FilledTiles() const;

  std::string TypeName() const override { return "CollectionGenre"; }

 private:
  Subject<int> _selectSbj;
  Subject<int> _activateSbj;
  // Init forwards each page once, however often it runs.
  bool _pagesForwarded = false;
  std::size_t _filled = 0;
};

}  // namespace dm
