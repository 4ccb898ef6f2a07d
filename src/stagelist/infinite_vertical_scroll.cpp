// The vertical list's measures along its axis.
#include "stagelist/infinite_vertical_scroll.h"

#include "platform/ui/layout.h"

namespace dm {

// Measures items for the shared list upkeep; with neither minimum height nor spacing the size is
// 0, which ends Init's filling.
float InfiniteVerticalScroll::GetSize(RectTransform& item) {
  const auto* element = item.Owner().GetComponent<LayoutElement>();
  const auto* layout = content ? content->Owner().GetComponent<VerticalLayoutGroup>() : nullptr;
  const float height = element && element->minHeight > 0 ? element->minHeight : 0.0f;
  return height + (layout ? layout->spacing : 0.0f);
}

float InfiniteVerticalScroll::GetPos(RectTransform& item) {
  // Positive above the view's top: y -100 with the content at 300 gives 200.
  return item.LocalPosition().y + (content ? content->AnchoredPosition().y : 0.0f);
}

}  // namespace dm
