// Stroke measurements' text form, ranges and the stage definitions file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stage/draw_result.h"
#include "stage/range_float.h"
#include "stage/stage_catalog.h"

namespace dm {
namespace {

TEST(DrawResultTest, TextFormMatchesTheLogFormat) {
  DrawResult r{2, 1, 0, 0, 0};
  EXPECT_EQ(r.ToString(), "DrawResult instance: { TotalCount: 2, CorrectCount: 1, Distance: 0, RectWidth: 0, RectHeight: 0 }");
  DrawResult s{15, 15, 312.5f, 34.25f, 180};
  EXPECT_EQ(s.ToString(),
            "DrawResult instance: { TotalCount: 15, CorrectCount: 15, Distance: 312.5, RectWidth: 34.25, RectHeight: 180 }");
  EXPECT_TRUE(std::isnan(DrawResult{}.CorrectRate()));
}

TEST(RangeFloatTest, BoundsAreInclusiveAndNaNNeverInside) {
  const RangeFloat r{10, 5};  // Max, Min
  EXPECT_TRUE(r.IsInner(5));
  EXPECT_TRUE(r.IsInner(10));
  EXPECT_TRUE(r.IsInner(7.5f));
  EXPECT_FALSE(r.IsInner(4.999f));
  EXPECT_FALSE(r.IsInner(10.001f));
  EXPECT_FALSE(r.IsInner(std::numeric_limits<float>::quiet_NaN()));
  const RangeFloat zero{};
  EXPECT_TRUE(zero.IsInner(0));
  EXPECT_FALSE(zero.IsInner(0.0001f));
}

TEST(StageCatalogTest, ReadsFieldsAndRejectsBadOrDuplicateStages) {
  const auto catalog = StageCatalog::Parse(R"({"stages":[
    {"Id":7,"caption_before":"b","caption_after":"a","answer_area":{"x":10,"y":20,"w":30,"h":40},
     "answer_line":[[1,2],[3,4]],"nav":{"x":5,"y":6,"radius":7},"faces":[{"x":1,"y":2,"w":3,"offset":0.5}],
     "distance_range":{"Min":1,"Max":2},"width_range":{"Min":3,"Max":4},"height_range":{"Min":5,"Max":6},
     "ink_color":[0.1,0.2,0.3,1],"is_eraser_stage":true},
    {"Id":7,"answer_area":{"x":0,"y":0,"w":1,"h":1},"distance_range":{"Min":1,"Max":2},
     "width_range":{"Min":3,"Max":4},"height_range":{"Min":5,"Max":6}},
    {"Id":8}
  ]})");
  ASSERT_EQ(catalog.stages.size(), 1u);
  ASSERT_EQ(catalog.errors.size(), 2u);
  const StageDefinition& s = catalog.stages[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.captionBeforeJa, "b") << "Japanese captions fall back to English";
  EXPECT_EQ(s.answerLine.size(), 2u);
  ASSERT_TRUE(s.nav);
  EXPECT_FLOAT_EQ(s.nav->radius, 7);
  EXPECT_FLOAT_EQ(s.faces[0].offset, 0.5f);
  EXPECT_FLOAT_EQ(s.heightRange.Max, 6);
  EXPECT_FLOAT_EQ(s.inkColor[2], 0.3f);
  EXPECT_TRUE(s.isEraserStage);
  EXPECT_NE(catalog.Find(7), nullptr);
  EXPECT_EQ(catalog.Find(8), nullptr);
}

TEST(StageCatalogTest, NotJsonIsAnErrorNotACrash) {
  EXPECT_FALSE(StageCatalog::Parse("{").errors.empty());
  EXPECT_FALSE(StageCatalog::Parse("[]").errors.empty());
  EXPECT_FALSE(StageCatalog::Load("/nonexistent.json").errors.empty());
}

TEST(StageAreaTest, RotatedAreaContainsItsRotatedCorners) {
  const StageArea flat{100, 100, 200, 50, 0};
  EXPECT_TRUE(flat.Contains({110, 110}));
  EXPECT_FALSE(flat.Contains({110, 160}));
  const StageArea turned{100, 100, 200, 50, 90};  // centre (200, 125), now 50 wide and 200 tall
  EXPECT_TRUE(turned.Contains({200, 210}));
  EXPECT_FALSE(turned.Contains({110, 125}));
}

}  // namespace
}  // namespace dm
