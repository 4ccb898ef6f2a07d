// Title and lock state of a list grid's button.
#include "stagelist/grid_item.h"

#include "platform/ui/text.h"

namespace dm {

void GridItem::SetTitle(const std::string& title) {
  if (Text* text = _title.Get()) text->SetText(title);
}

void GridItem::SetLockState(bool isLocked) {
  if (SceneObject* lock = _lock.Get()) lock->SetActive(isLocked);
  SetInteractable(!isLocked);
}

void GridItem::SetCheckState(bool isChecked) { (void)isChecked; }

}  // namespace dm
