// An endless vertical list: its items' heights come from their layout elements, the gaps from the
// content's vertical layout.
#pragma once

#include "stagelist/infinite_linear_scroll.h"

namespace dm {

class InfiniteVerticalScroll : public InfiniteLinearScroll {
 public:
  std::string TypeName() const override { return "InfiniteVerticalScroll"; }

 protected:
  float GetSize(RectTransform& item) override;
  float GetDimension(Vector2 vector) const override { return vector.y; }
  Vector2 GetVector(float value) const override { return {0, value}; }
  float GetPos(RectTransform& item) override;
  int OneOrMinusOne() const override { return 1; }
};

}  // namespace dm
