// A vertical grid of rows over item indices 0 … MaxCount − 1, keeping only the rows near the view.
// Each item it makes is reported with its index so that its owner can fill it in.
#pragma once

#include "platform/callback_list.h"
#include "stagelist/grid_item.h"
#include "stagelist/infinite_scroll.h"

namespace dm {

class GridLayoutGroup;

class InfiniteVerticalGridScroll : public InfiniteScroll {
 public:
  Ref<GridItem> _itemPref;
  int MaxCount = 100;
  int startViewIndex = 0;  // index of the first existing item
  int endViewIndex = 0;    // one past the index of the last existing item
  CallbackList<int, RectTransform*> OnCreatedNewItem;

  // Items per row: how many whole cells the grid's width holds (0 when not even one).
  int GetHorizontalhorizontalCount();
  float RowHeight();

  std::string TypeName() const override { return "InfiniteVerticalGridScroll"; }

 protected:
  float GetSize(RectTransform& item) override;
  float GetDimension(Vector2 vector) const override { return vector.y; }
  Vector2 GetVector(float value) const override { return {0, value}; }
  float GetPos(RectTransform& item) override;
  int OneOrMinusOne() const override { return 1; }

  void RemoveItems() override;
  RectTransform* NewItemAtStart() override;
  RectTransform* NewItemAtEnd() override;
  void Subtract(int& i) override;
  void Add(int& i) override;

 private:
  GridLayoutGroup* Grid();
  void _OnCreatedNewItem(int index, RectTransform* item);

  Ref<GridLayoutGroup> grid;
  int horizontalCount = 0;
};

}  // namespace dm
