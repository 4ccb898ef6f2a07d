// The success rule: rate first, then length, width and height, all bounds inclusive, NaN failing.
#include <gtest/gtest.h>

#include <limits>

#include "stage/image_set.h"
#include "stage/stage_manager.h"
#include "support/engine_fixture.h"

namespace dm {
namespace {

// Puts hand-made stroke results to the flow's verdict and checks the path strings built from a
// stage id. The constructor gives every fixture test the same three ranges and a new flow, so a
// test may change a range or the border without touching the next one. No stroke is drawn here,
// and the path test needs no scene at all.
class SuccessRuleTest : public test::EngineFixture {
 protected:
  SuccessRuleTest() {
    StageManager::Singleton.Reset();
    imageSet = Create("ImageSet")->AddComponent<ImageSet>();
    *imageSet->DistanceRange = {300, 100};  // Max, Min
    *imageSet->WidthRange = {50, 0};
    *imageSet->HeightRange = {200, 80};
    flow = Create("Flow")->AddComponent<StageManager>();
  }
  ImageSet* imageSet;
  StageManager* flow;
};

TEST_F(SuccessRuleTest, TableOfStrokes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    // Filled in the order samples, correct samples, length, width, height: {10, 7, 200, 20, 100}
    // has a rate of 7 / 10 = 0.7, which fails although its three sizes fit.
    DrawResult result;
    bool solves;
    const char* why;
  };
  const Case cases[] = {
      {{10, 8, 100, 0, 80}, true, "rate exactly 0.8 and every value on a Min"},
      {{10, 10, 300, 50, 200}, true, "every value on a Max"},
      {{10, 7, 200, 20, 100}, false, "rate below the threshold"},
      {{10, 10, 200, 50.01f, 100}, false, "width just above its Max"},
      {{10, 10, 99.9f, 20, 100}, false, "too short"},
      {{10, 10, 200, 20, 79}, false, "too low"},
      {{2, 3, 200, 20, 100}, true, "more correct samples than samples"},
      {{0, 0, 200, 20, 100}, false, "no samples: the rate is NaN"},
      {{10, 10, nan, 20, 100}, false, "NaN length"},
      {{10, 10, 200, 20, nan}, false, "NaN height"},
  };
  for (const Case& c : cases) EXPECT_EQ(flow->IsSuccess(*imageSet, c.result), c.solves) << c.why;
}

TEST_F(SuccessRuleTest, ThresholdComesFromTheFlowAndZeroRangesAcceptOnlyZero) {
  // 5 of 10 is exactly 0.5, which passes only if the border is read from the flow at the call.
  flow->correctRateBorder = 0.5f;
  EXPECT_TRUE(flow->IsSuccess(*imageSet, {10, 5, 200, 20, 100}));
  *imageSet->DistanceRange = {};
  // Max and Min are now both 0, so 0.01 is already too long while 0 lies on both ends.
  EXPECT_FALSE(flow->IsSuccess(*imageSet, {10, 10, 0.01f, 20, 100}));
  EXPECT_TRUE(flow->IsSuccess(*imageSet, {10, 10, 0, 20, 100}));
}

TEST(StagePathTest, IdsArePaddedToThreeDigitsWithoutTruncation) {
  // Three digits are a minimum width: 7 gains two zeros, while 1005 keeps all four digits.
  const std::pair<int, const char*> cases[] = {{7, "Stages/007"}, {42, "Stages/042"}, {123, "Stages/123"}, {1005, "Stages/1005"}};
  for (const auto& [id, stem] : cases) {
    EXPECT_EQ(ImageSet::GetPathOfStageBefore(id), std::string(stem) + "_Before");
    EXPECT_EQ(ImageSet::GetPathOfStageAfter(id), std::string(stem) + "_After");
  }
}

}  // namespace
}  // namespace dm
