// The grid's rows: appended at the end, prepended at the start with a content shift, and removed
// once far out of view, never beyond the index range 0 … MaxCount − 1.
#include "stagelist/infinite_vertical_grid_scroll.h"

#include <cmath>

#include "platform/ui/layout.h"

namespace dm {

GridLayoutGroup* InfiniteVerticalGridScroll::Grid() {
  if (!grid && content) grid = content->Owner().GetComponent<GridLayoutGroup>();
  return grid.Get();
}

int InfiniteVerticalGridScroll::GetHorizontalhorizontalCount() {
  if (horizontalCount != 0) return horizontalCount;
  GridLayoutGroup* layout = Grid();
  if (!layout) return 0;
  // Counted as the layout counts its columns, so that a row of items is a row on screen.
  const float step = layout->cellSize.x + layout->spacing.x;
  const float width = layout->Transform().Size().x - layout->padding.Horizontal();
  if (step <= 0 || width < layout->cellSize.x) return 0;
  horizontalCount = static_cast<int>(std::floor((width + layout->spacing.x + 0.001f) / step));
  return horizontalCount;
}

float InfiniteVerticalGridScroll::RowHeight() {
  GridLayoutGroup* layout = Grid();
  return layout ? layout->cellSize.y + layout->spacing.y : 0.0f;
}

float InfiniteVerticalGridScroll::GetSize(RectTransform&) { return RowHeight(); }

float InfiniteVerticalGridScroll::GetPos(RectTransform& item) {
  return item.LocalPosition().y + (content ? content->AnchoredPosition().y : 0.0f);
}

void InfiniteVerticalGridScroll::Subtract(int& i) {
  InfiniteScroll::Subtract(i);
  --startViewIndex;
}

void InfiniteVerticalGridScroll::Add(int& i) {
  InfiniteScroll::Add(i);
  ++endViewIndex;
}

void InfiniteVerticalGridScroll::_OnCreatedNewItem(int index, RectTransform* item) {
  OnCreatedNewItem.Invoke(index, item);
}

RectTransform* InfiniteVerticalGridScroll::NewItemAtEnd() {
  const int perRow = GetHorizontalhorizontalCount();
  RectTransform* last = nullptr;
  for (int made = 0; made < perRow && endViewIndex < MaxCount; ++made) {
    RectTransform* item = InstantiateNextItem(itemTypeEnd);
    if (!item) break;
    _OnCreatedNewItem(endViewIndex, item);
    Add(itemTypeEnd);
    last = item;
  }
  return last;
}

RectTransform* InfiniteVerticalGridScroll::NewItemAtStart() {
  const int perRow = GetHorizontalhorizontalCount();
  if (perRow <= 0) return nullptr;
  RectTransform* first = nullptr;
  for (int made = 0; made < perRow && startViewIndex > 0; ++made) {
    Subtract(itemTypeStart);
    RectTransform* item = InstantiateNextItem(itemTypeStart);
    if (!item) {
      // Nothing was made for this index: it stays outside the existing range.
      InfiniteScroll::Add(itemTypeStart);
      ++startViewIndex;
      break;
    }
    item->Owner().SetAsFirstSibling();
    _OnCreatedNewItem(startViewIndex, item);
    first = item;
  }
  if (first) ShiftContent(GetVector(RowHeight()));
  return first;
}

void InfiniteVerticalGridScroll::RemoveItems() {
  const int perRow = GetHorizontalhorizontalCount();
  // Without a whole cell per row there are no rows to take away.
  if (perRow <= 0) return;
  const float view = ViewLength();
  const float row = RowHeight();
  int n = 0;
  for (RectTransform* child : CurrentItems()) {
    const float pos = GetPos(*child);
    if (pos > view) {
      Destroy(&child->Owner());
      if (n % perRow == perRow - 1) ShiftContent(-GetVector(row));
      InfiniteScroll::Add(itemTypeStart);
      ++startViewIndex;
    } else if (pos < -(view + row)) {
      Destroy(&child->Owner());
      InfiniteScroll::Subtract(itemTypeEnd);
      --endViewIndex;
    }
    ++n;
  }
}

}  // namespace dm
