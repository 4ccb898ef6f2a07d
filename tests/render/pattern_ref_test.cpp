// PatternRef: each handle holds exactly one reference, so a pattern lives as long as its last handle.
#include "platform/render/pattern_ref.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

namespace dm {
namespace {

// A pattern kept alive by the test itself, so its count can be read after the handles are gone.
class PatternRefTest : public ::testing::Test {
 protected:
  void SetUp() override { watched = cairo_pattern_create_rgba(0.2, 0.4, 0.6, 1.0); }
  void TearDown() override { cairo_pattern_destroy(watched); }
  unsigned Count() const { return cairo_pattern_get_reference_count(watched); }

  cairo_pattern_t* watched = nullptr;
};

TEST_F(PatternRefTest, EveryHandleHoldsOneReferenceAndGivesItBack) {
  struct Step {
    const char* name;
    unsigned expected;                  // the count while the handles live
    unsigned (*run)(cairo_pattern_t*);  // makes the handles and reads the count
  };
  const Step steps[] = {
      {"shared", 2, [](cairo_pattern_t* p) {
         const PatternRef a = PatternRef::Share(p);
         EXPECT_EQ(a.Get(), p);
         return cairo_pattern_get_reference_count(p);
       }},
      {"adopted", 2, [](cairo_pattern_t* p) {
         const PatternRef a = PatternRef::Adopt(cairo_pattern_reference(p));
         return cairo_pattern_get_reference_count(p);
       }},
      {"copied", 3, [](cairo_pattern_t* p) {
         const PatternRef a = PatternRef::Share(p);
         const PatternRef b = a;  // NOLINT: the copy is the point
         EXPECT_EQ(b.Get(), p);
         return cairo_pattern_get_reference_count(p);
       }},
      {"moved", 2, [](cairo_pattern_t* p) {
         PatternRef a = PatternRef::Share(p);
         const PatternRef b = std::move(a);
         EXPECT_FALSE(a);  // NOLINT: a moved-from handle is empty
         EXPECT_EQ(b.Get(), p);
         return cairo_pattern_get_reference_count(p);
       }},
      {"assigned over", 1, [](cairo_pattern_t* p) {
         PatternRef a = PatternRef::Share(p);
         cairo_pattern_t* other = cairo_pattern_create_rgb(1, 0, 0);
         a = PatternRef::Adopt(other);  // gives p's reference back, takes over other's
         return cairo_pattern_get_reference_count(p);
       }},
      {"kept in a growing list", 21, [](cairo_pattern_t* p) {
         std::vector<PatternRef> list;
         for (int i = 0; i < 20; ++i) list.push_back(PatternRef::Share(p));
         return cairo_pattern_get_reference_count(p);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(step.run(watched), step.expected);
    EXPECT_EQ(Count(), 1u) << "every reference is given back when the handles end";
  }
}

TEST_F(PatternRefTest, EmptyHandlesAreSafe) {
  PatternRef empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(PatternRef::Share(nullptr).Get(), nullptr);
  PatternRef copy = empty;
  copy = PatternRef::Share(watched);
  EXPECT_TRUE(copy);
  EXPECT_EQ(Count(), 2u);
  copy = PatternRef();
  EXPECT_EQ(Count(), 1u);
}

}  // namespace
}  // namespace dm
