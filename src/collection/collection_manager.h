// Connects the collection screen to the pen skins: the tiles follow the unlocks and the selection,
// a tap on an unlocked tile selects its skin, and a tile's advertisement button unlocks and selects
// its skin once a rewarded ad has paid.
#pragma once

#include "platform/component.h"

namespace dm {

class CollectionGenre;
class SkinImageSetter;

class CollectionManager : public Component {
 public:
  // Set up by the scene.
  Ref<SkinImageSetter> _skinImageSetter;
  Ref<CollectionGenre> _collectionGenre;

  void Start() override;

  // What a tile's advertisement button asks for; the skin is granted when the ad pays.
  void OnActivated(int id);
  // The rewarded ad's payout for skin `id`.
  void GrantSkin(int id);

  std::string TypeName() const override { return "CollectionManager"; }
};

}  // namespace dm
