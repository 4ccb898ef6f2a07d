// An endless list of one item per step along its axis, cycling through its templates both ways.
#pragma once

#include "stagelist/infinite_scroll.h"

namespace dm {

class InfiniteLinearScroll : public InfiniteScroll {
 protected:
  void RemoveItems() override;
  RectTransform* NewItemAtStart() override;
  RectTransform* NewItemAtEnd() override;
};

}  // namespace dm
