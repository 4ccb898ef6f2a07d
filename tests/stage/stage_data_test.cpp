// Stroke measurements' text form, ranges and the stage definitions file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stage/draw_result.h"
#include "stage/range_float.h"
#include "stage/stage_catalog.h"

namespace dm {
namespace {

// Checks the plain data behind the stage screen: a stroke result and its printed form, inclusive
// float ranges, rotated areas and the catalog read from JSON. The catalog tests hand Parse a text
// and look at two lists on the result, the stages that were kept and the errors for what was not,
// since bad input is expected to show up there and not as an exception. StageWithStrokes wraps one
// valid stage around the fields under test, so an error in those tests can only come from these
// fields. The tests share no state and need no scene.
TEST(DrawResultTest, TextFormMatchesTheLogFormat) {
  DrawResult r{2, 1, 0, 0, 0};
  EXPECT_EQ(r.ToString(), "DrawResult instance: { TotalCount: 2, CorrectCount: 1, Distance: 0, RectWidth: 0, RectHeight: 0 }");
  // 312.5 and 34.25 are exact in binary, so the expected text cannot depend on rounding; the whole
  // number 180 must print without a decimal point.
  DrawResult s{15, 15, 312.5f, 34.25f, 180};
  EXPECT_EQ(s.ToString(),
            "DrawResult instance: { TotalCount: 15, CorrectCount: 15, Distance: 312.5, RectWidth: 34.25, RectHeight: 180 }");
  // An empty result has no rate. NaN makes every ordered comparison false, so a caller that tests
  // the rate against a minimum gets a failure without a special case.
  EXPECT_TRUE(std::isnan(DrawResult{}.CorrectRate()));
}

TEST(RangeFloatTest, BoundsAreInclusiveAndNaNNeverInside) {
  // Swapping the two values would give a range from 10 to 5 that no number can satisfy.
  const RangeFloat r{10, 5};  // Max, Min
  EXPECT_TRUE(r.IsInner(5));
  EXPECT_TRUE(r.IsInner(10));
  EXPECT_TRUE(r.IsInner(7.5f));
  EXPECT_FALSE(r.IsInner(4.999f));
  EXPECT_FALSE(r.IsInner(10.001f));
  // A check written as "not below Min and not above Max" would let NaN in, because both
  // comparisons are false; the test pins down the opposite result.
  EXPECT_FALSE(r.IsInner(std::numeric_limits<float>::quiet_NaN()));
  // A default range is 0 to 0 and not unlimited, so a range that was never filled in accepts zero
  // and rejects even 0.0001.
  const RangeFloat zero{};
  EXPECT_TRUE(zero.IsInner(0));
  EXPECT_FALSE(zero.IsInner(0.0001f));
}

TEST(StageCatalogTest, ReadsFieldsAndRejectsBadOrDuplicateStages) {
  // Three entries: a complete stage 7, a second stage with the same id, and a stage 8 that has
  // nothing but its id. Only the first may survive.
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
  // One error for each rejected entry, the repeated 7 and the bare 8; neither stops the rest of
  // the list from being read.
  ASSERT_EQ(catalog.errors.size(), 2u);
  const StageDefinition& s = catalog.stages[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.captionBeforeJa, "b") << "Japanese captions fall back to English";
  // This also shows which of the two stages 7 was kept: the repeated one has no answer_line, so
  // two points can only come from the first.
  EXPECT_EQ(s.answerLine.size(), 2u);
  ASSERT_TRUE(s.nav);
  EXPECT_FLOAT_EQ(s.nav->radius, 7);
  EXPECT_FLOAT_EQ(s.faces[0].offset, 0.5f);
  EXPECT_FLOAT_EQ(s.heightRange.Max, 6);
  EXPECT_FLOAT_EQ(s.inkColor[2], 0.3f);
  EXPECT_TRUE(s.isEraserStage);
  EXPECT_NE(catalog.Find(7), nullptr);
  // A rejected stage is not reachable by id either, so callers of Find must expect null.
  EXPECT_EQ(catalog.Find(8), nullptr);
}

// One valid stage around the given extra-stroke fields.
std::string StageWithStrokes(const std::string& strokeFields) {
  // The extra fields are pasted straight after the height range, so a non-empty text must begin
  // with a comma. The tail closes the stage, the list and the root object. The id 3 is what the
  // error texts below refer to.
  return R"({"stages":[{"Id":3,"answer_area":{"x":0,"y":0,"w":10,"h":10},"distance_range":{"Min":1,"Max":2},
    "width_range":{"Min":3,"Max":4},"height_range":{"Min":5,"Max":6})" + strokeFields + "}]}";
}

TEST(StageCatalogTest, ReadsTheStrokesThatMustSolveAndThoseThatMustNot) {
  const auto catalog = StageCatalog::Parse(StageWithStrokes(R"(,
    "strokes_that_solve":[{"name":"outline","points":[[1,2],[3.5,4],[5,6]]},{"name":"from the other end","points":[[5,6],[1,2]]}],
    "strokes_that_fail":[{"name":"tap on the face","points":[[700,300]]}])"));
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(catalog.errors.empty()) << catalog.errors.front();
  ASSERT_EQ(catalog.stages.size(), 1u);
  const StageDefinition& s = catalog.stages[0];
  ASSERT_EQ(s.strokesThatSolve.size(), 2u);
  EXPECT_EQ(s.strokesThatSolve[0].name, "outline");
  ASSERT_EQ(s.strokesThatSolve[0].points.size(), 3u);
  EXPECT_FLOAT_EQ(s.strokesThatSolve[0].points[1].x, 3.5f);
  EXPECT_FLOAT_EQ(s.strokesThatSolve[0].points[2].y, 6);
  EXPECT_EQ(s.strokesThatSolve[1].name, "from the other end");
  // The second stroke starts at (5,6) and ends at (1,2); points must keep their written order,
  // because the direction of a stroke is part of the data.
  EXPECT_FLOAT_EQ(s.strokesThatSolve[1].points[0].x, 5);
  ASSERT_EQ(s.strokesThatFail.size(), 1u);
  EXPECT_EQ(s.strokesThatFail[0].name, "tap on the face");
  ASSERT_EQ(s.strokesThatFail[0].points.size(), 1u) << "a one-point list is a tap";
  EXPECT_FLOAT_EQ(s.strokesThatFail[0].points[0].y, 300);
}

TEST(StageCatalogTest, AMalformedStrokeIsReportedAndLeftOutWhileTheStageStays) {
  struct Case {
    const char* what;
    const char* fields;
  };
  // Each case puts one bad entry in front of a good one named "kept", so a parser that stops at
  // the first fault fails as surely as one that lets the fault through. 1e300 is a valid JSON
  // number but lies far above the largest float, about 3.4e38.
  const Case cases[] = {
      {"no name", R"(,"strokes_that_fail":[{"points":[[1,2]]},{"name":"kept","points":[[1,2]]}])"},
      {"empty name", R"(,"strokes_that_fail":[{"name":"","points":[[1,2]]},{"name":"kept","points":[[1,2]]}])"},
      {"no points", R"(,"strokes_that_fail":[{"name":"x","points":[]},{"name":"kept","points":[[1,2]]}])"},
      {"points not a list", R"(,"strokes_that_fail":[{"name":"x","points":7},{"name":"kept","points":[[1,2]]}])"},
      {"a point of three numbers", R"(,"strokes_that_fail":[{"name":"x","points":[[1,2,3]]},{"name":"kept","points":[[1,2]]}])"},
      {"a point of text", R"(,"strokes_that_fail":[{"name":"x","points":[["a",2]]},{"name":"kept","points":[[1,2]]}])"},
      {"a point beyond float", R"(,"strokes_that_fail":[{"name":"x","points":[[1e300,2]]},{"name":"kept","points":[[1,2]]}])"},
      {"an entry that is not an object", R"(,"strokes_that_fail":[5,{"name":"kept","points":[[1,2]]}])"},
  };
  for (const Case& c : cases) {
    // Puts the case's description into any failure message, since the cases share the same
    // assertions.
    SCOPED_TRACE(c.what);
    const auto catalog = StageCatalog::Parse(StageWithStrokes(c.fields));
    ASSERT_EQ(catalog.stages.size(), 1u) << "the stage still plays";
    ASSERT_EQ(catalog.errors.size(), 1u);
    // The entry number counts from zero, and the message names the stage and the field, so an
    // author can find the fault in a long file.
    EXPECT_NE(catalog.errors[0].find("stage 3: strokes_that_fail entry 0"), std::string::npos) << catalog.errors[0];
    ASSERT_EQ(catalog.stages[0].strokesThatFail.size(), 1u);
    EXPECT_EQ(catalog.stages[0].strokesThatFail[0].name, "kept");
  }
  // When the whole field has the wrong type there is no entry to number: one error covers it, the
  // list stays empty and the stage is still kept.
  const auto notAList = StageCatalog::Parse(StageWithStrokes(R"(,"strokes_that_solve":{"name":"x"})"));
  ASSERT_EQ(notAList.stages.size(), 1u);
  ASSERT_EQ(notAList.errors.size(), 1u);
  EXPECT_NE(notAList.errors[0].find("stage 3: strokes_that_solve is not a list"), std::string::npos) << notAList.errors[0];
  EXPECT_TRUE(notAList.stages[0].strokesThatSolve.empty());
}

TEST(StageCatalogTest, NotJsonIsAnErrorNotACrash) {
  EXPECT_FALSE(StageCatalog::Parse("{").errors.empty());
  // This is valid JSON whose root is a list and not an object, so it gets past the JSON reader and
  // has to be turned down by the catalog's own check.
  EXPECT_FALSE(StageCatalog::Parse("[]").errors.empty());
  EXPECT_FALSE(StageCatalog::Load("/nonexistent.json").errors.empty());
}

TEST(StageAreaTest, RotatedAreaContainsItsRotatedCorners) {
  // Without rotation the area covers x 100 to 300 and y 100 to 150, so (110,160) misses it by 10.
  const StageArea flat{100, 100, 200, 50, 0};
  EXPECT_TRUE(flat.Contains({110, 110}));
  EXPECT_FALSE(flat.Contains({110, 160}));
  const StageArea turned{100, 100, 200, 50, 90};  // centre (200, 125), now 50 wide and 200 tall
  // The turn is about the centre, which gives x 175 to 225 and y 25 to 225. The point (200,210) is
  // inside now, though the flat area ends at y 150.
  EXPECT_TRUE(turned.Contains({200, 210}));
  // (110,125) is 90 left of the centre, where half the turned width is only 25. The flat area
  // would contain it, so ignoring the angle fails here.
  EXPECT_FALSE(turned.Contains({110, 125}));
}

}  // namespace
}  // namespace dm
