// One tile of the collection screen: the skin's icon on its main button, an outline while it is the
// selected tile, a lock surface while the skin is locked, and an advertisement button.
#pragma once

#include "platform/component.h"
#include "platform/reactive.h"
#include "platform/render/sprite.h"

namespace dm {

class Button;
class Image;
class OutlineEffect;

class CollectionItem : public Component {
 public:
  // Assigned by the genre when it fills the tiles.
  int ItemId = 0;

  // Set up by the scene. The icon goes into `_iconImage`, or the main button's own image without one.
  Ref<dm::Button> Button;
  Ref<Image> _iconImage;
  Ref<OutlineEffect> outline;
  Ref<SceneObject> _lockSurface;
  Ref<dm::Button> AdButton;

  void Awake() override;

  bool IsActive() const { return _isActive; }
  // Each tap delivers the tile's ItemId at the time of the tap.
  Observable<int> OnButtonTapped() const { return _buttonTapped.AsObservable(); }
  Observable<int> OnAdButtonTapped() const { return _adButtonTapped.AsObservable(); }

  void SetIcon(const Sprite& sprite);
  void SetSelected(bool selected);
  bool IsSelected() const;
  // Shows the lock surface exactly when locked, and lets the main button take taps exactly when unlocked.
  void SetSkinActive(bool active);

  std::string TypeName() const override { return "CollectionItem"; }

 private:
  bool _isActive = false;
  Subject<int> _buttonTapped;
  Subject<int> _adButtonTapped;
};

}  // namespace dm
