// Items appended and prepended one at a time, each prepend and each removal at the start shifting
// the content by the item's size so that the rest stays put.
#include "stagelist/infinite_linear_scroll.h"

namespace dm {

RectTransform* InfiniteLinearScroll::NewItemAtEnd() {
  RectTransform* item = InstantiateNextItem(itemTypeEnd);
  if (item) Add(itemTypeEnd);
  return item;
}

RectTransform* InfiniteLinearScroll::NewItemAtStart() {
  Subtract(itemTypeStart);
  RectTransform* item = InstantiateNextItem(itemTypeStart);
  if (!item) {
    Add(itemTypeStart);
    return nullptr;
  }
  item->Owner().SetAsFirstSibling();
  ShiftContent(GetVector(GetSize(*item)));
  return item;
}

void InfiniteLinearScroll::RemoveItems() {
  const float view = ViewLength();
  for (RectTransform* child : CurrentItems()) {
    const float size = GetSize(*child);
    const float pos = GetPos(*child);
    if (pos > view) {
      Destroy(&child->Owner());
      ShiftContent(-GetVector(size));
      Add(itemTypeStart);
    } else if (pos < -(view + size)) {
      Destroy(&child->Owner());
      Subtract(itemTypeEnd);
    }
  }
}

}  // namespace dm
