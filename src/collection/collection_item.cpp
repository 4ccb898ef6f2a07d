// A tile's taps, icon, outline and lock.
#include "collection/collection_item.h"

#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/outline_effect.h"

namespace dm {

// Turns button clicks into streams of tile ids and applies icon, outline and lock state to
// whichever scene parts are assigned. The id is read at the click, so a tile given another skin
// needs no new listeners.
void CollectionItem::Awake() {
  // Wired at creation, so a tap reaches the page even before the tile's first frame.
  const Ref<CollectionItem> self(this);
  if (Button) {
    Button->onClick.AddListener([self] {
      if (CollectionItem* item = self.Get()) item->_buttonTapped.OnNext(item->ItemId);
    });
  }
  if (AdButton) {
    AdButton->onClick.AddListener([self] {
      if (CollectionItem* item = self.Get()) item->_adButtonTapped.OnNext(item->ItemId);
    });
  }
}

void CollectionItem::SetIcon(const Sprite& sprite) {
  Image* image = _iconImage.Get();
  if (!image && Button) image = Button->Owner().GetComponent<Image>();
  if (!image) {
    Log::Warning("CollectionItem " + Name() + ": no image for the skin's icon");
    return;
  }
  image->SetSprite(sprite);
}

void CollectionItem::SetSelected(bool selected) {
  if (outline) outline->SetEnabled(selected);
}

// Reads the outline itself, so a tile without one reports unselected even after SetSelected(true).
bool CollectionItem::IsSelected() const { return outline && outline->Enabled(); }

void CollectionItem::SetSkinActive(bool active) {
  _isActive = active;
  if (_lockSurface) _lockSurface->SetActive(!active);
  // AdButton is left alone, so a locked tile can still ask for its ad.
  if (Button) Button->SetInteractable(active);
}

}  // namespace dm
