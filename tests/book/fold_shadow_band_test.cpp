// The fold shadow's gradient: clear at the open edge, `strength` at the fold, rising smoothly.
#include "book/fold_shadow_band.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dm {
namespace {

struct BandCase {
  float strength;
  bool darkOnTheRight;
  float tintAlpha;
};

TEST(FoldShadowBandTest, StopsRiseSmoothlyFromClearToTheStrengthAtTheFold) {
  const BandCase cases[] = {{0.5f, true, 1.0f}, {0.5f, false, 1.0f}, {1.0f, true, 0.5f}, {3.0f, false, 1.0f}};
  for (const BandCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "strength " << c.strength << (c.darkOnTheRight ? " right" : " left"));
    FoldShadowBand band;
    band.strength = c.strength;
    band.darkOnTheRight = c.darkOnTheRight;
    band.SetColor(Color(1, 1, 1, c.tintAlpha));
    const auto stops = band.Stops();
    const float darkest = std::min(c.strength, 1.0f) * c.tintAlpha;
    const GradientStop& fold = c.darkOnTheRight ? stops.back() : stops.front();
    const GradientStop& open = c.darkOnTheRight ? stops.front() : stops.back();
    EXPECT_FLOAT_EQ(fold.color.a, darkest);
    EXPECT_FLOAT_EQ(open.color.a, 0.0f);
    EXPECT_FLOAT_EQ(stops.front().offset, 0.0f);
    EXPECT_FLOAT_EQ(stops.back().offset, 1.0f);
    // The smooth step: flat at both ends, half way in the middle.
    EXPECT_FLOAT_EQ(stops[FoldShadowBand::kStops / 2].color.a, darkest / 2);
    for (int i = 1; i < FoldShadowBand::kStops; ++i) {
      const float step = stops[i].color.a - stops[i - 1].color.a;
      EXPECT_TRUE(c.darkOnTheRight ? step >= 0 : step <= 0) << i;
    }
  }
}

}  // namespace
}  // namespace dm
