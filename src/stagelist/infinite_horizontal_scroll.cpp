// The horizontal list's measures along its axis.
#include "stagelist/infinite_horizontal_scroll.h"

#include "platform/ui/layout.h"

namespace dm {

// Measures items for the shared list upkeep: minimum width plus spacing, so 100 and 10 give 110.
float InfiniteHorizontalScroll::GetSize(RectTransform& item) {
  const auto* element = item.Owner().GetComponent<LayoutElement>();
  const auto* layout = content ? content->Owner().GetComponent<HorizontalLayoutGroup>() : nullptr;
  const float width = element && element->minWidth > 0 ? element->minWidth : 0.0f;
  return width + (layout ? layout->spacing : 0.0f);
}

float InfiniteHorizontalScroll::GetPos(RectTransform& item) {
  // Grows as the item leaves leftward: x 100 with the content at -300 gives 200.
  return -item.LocalPosition().x - (content ? content->AnchoredPosition().x : 0.0f);
}

}  // namespace dm
