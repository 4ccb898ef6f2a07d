// An endless horizontal list: its items' widths come from their layout elements, the gaps from the
// content's horizontal layout. The content is anchored at the view's left edge and scrolls left.
#pragma once

#include "stagelist/infinite_linear_scroll.h"

namespace dm {

class InfiniteHorizontalScroll : public InfiniteLinearScroll {
 public:
  std::string TypeName() const override { return "InfiniteHorizontalScroll"; }

 protected:
  float GetSize(RectTransform& item) override;
  float GetDimension(Vector2 vector) const override { return vector.x; }
  Vector2 GetVector(float value) const override { return {-value, 0}; }
  float GetPos(RectTransform& item) override;
  int OneOrMinusOne() const override { return -1; }
};

}  // namespace dm
