// The stage list's grid view: bounded indices, rows kept only near the view, shifts that nothing
// on screen sees, drags that go on across them, and a grid too narrow for one cell.
#include <gtest/gtest.h>

#include <set>

#include "grid_fixture.h"

namespace dm::test {
namespace {

class GridScrollTest : public GridFixture {
 protected:
  // The content's height minus the view's: how far the content can be scrolled now.
  float Overhang() const { return std::max(0.0f, content->Transform().Size().y - kViewHeight); }
  // Scrolls by `step` per frame to the end of the list (or back to its top), checking each frame
  // that the existing items are exactly [startViewIndex, endViewIndex) in order. Like a finger,
  // it may pull the content a little past its end; the top it never passes.
  void ScrollThrough(float step, bool down) {
    for (int frame = 0; frame < 4000; ++frame) {
      SetP(down ? P() + step : std::max(P() - step, 0.0f));
      Step();
      ASSERT_EQ(Indices(), ExpectedRange()) << "frame " << frame;
      const bool atEnd = down ? scroll->endViewIndex == scroll->MaxCount && P() >= Overhang() - 0.01f
                              : scroll->startViewIndex == 0 && P() <= 0.01f;
      if (atEnd) return;
    }
    FAIL() << "never reached the " << (down ? "end" : "top");
  }
};

TEST_F(GridScrollTest, ScrollingToTheEndAndBackCreatesEveryIndexBelowMaxCountAndNoOther) {
  for (const int maxCount : {0, 1, 3, 4, 5, 37, 101}) {
    SCOPED_TRACE(maxCount);
    createdIndices.clear();
    Build({.maxCount = maxCount});
    Step();
    ScrollThrough(37, true);
    ScrollThrough(37, false);
    std::set<int> seen(createdIndices.begin(), createdIndices.end());
    ASSERT_FALSE(seen.empty() && maxCount > 0);
    for (const int index : createdIndices) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, maxCount);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), maxCount);
    EXPECT_LE(scroll->endViewIndex, maxCount);
    Destroy(view->Parent());
    Step();
  }
}

TEST_F(GridScrollTest, LoweringMaxCountKeepsTheItemsAndStopsAppends) {
  Build({.maxCount = 100});
  Step();
  const int existing = scroll->endViewIndex;
  ASSERT_GT(existing, 8);
  scroll->MaxCount = 5;
  createdIndices.clear();
  for (int i = 0; i < 60; ++i) ScrollBy(40);
  EXPECT_TRUE(createdIndices.empty());
  EXPECT_EQ(Indices().front(), scroll->startViewIndex);
}

// Positions from the top of a 1000-item list, each reached by a jump and left to settle.
TEST_F(GridScrollTest, OnlyTheRowsNearTheViewExistAndTheyCoverIt) {
  Build({.maxCount = 1000});
  Step();
  const float row = scroll->RowHeight();
  for (const float p : {0.0f, 450.0f, 1234.0f, 3000.0f, 9000.0f, 2000.0f, 600.0f}) {
    SCOPED_TRACE(p);
    SetP(p);
    RunFor(3);
    ASSERT_EQ(Indices(), ExpectedRange());
    const auto items = scroll->CurrentItems();
    ASSERT_FALSE(items.empty());
    for (RectTransform* item : items) {
      EXPECT_LE(PosOf(*item), kViewHeight + 0.01f);
      EXPECT_GE(PosOf(*item), -(kViewHeight + row) - 0.01f);
    }
    // The first row's top is at or above the view's top; the last row's bottom at or below its bottom.
    EXPECT_GE(PosOf(*items.front()) + row / 2, -0.01f);
    EXPECT_LE(PosOf(*items.back()) - row / 2, -kViewHeight + 0.01f);
    EXPECT_EQ(scroll->startViewIndex % 4, 0);
  }
}

TEST_F(GridScrollTest, ShiftsAtTheStartMoveNothingOnScreen) {
  Build({.maxCount = 400});
  Step();
  int prepends = 0;
  int topRemovals = 0;
  for (const float dy : {45.0f, -45.0f}) {
    for (int frame = 0; frame < 220; ++frame) {
      const auto before = PlacesInView();
      const int start = scroll->startViewIndex;
      ScrollBy(dy);
      if (scroll->startViewIndex < start) ++prepends;
      if (scroll->startViewIndex > start) ++topRemovals;
      for (const Place& place : before) {
        if (SceneObject* item = place.item.Get()) {
          ASSERT_NEAR(PlaceInView(*item), place.y + dy, 0.01f) << "frame " << frame << " dy " << dy;
        }
      }
    }
  }
  // Both kinds of shift happened along the way.
  EXPECT_GT(prepends, 0);
  EXPECT_GT(topRemovals, 0);
}

TEST_F(GridScrollTest, AFingerDraggingAcrossRowsAddedAtTheStartMovesTheItemsWithIt) {
  Build({.maxCount = 400});
  Step();
  SetP(3000);
  RunFor(3);
  const int startBefore = scroll->startViewIndex;
  ASSERT_GT(startBefore, 0);
  Vector2 finger = ScreenCenterOf(view);
  Press(finger);
  for (int i = 0; i < 4; ++i) {  // past the drag threshold
    finger.y -= 10;
    MoveTo(finger);
  }
  ASSERT_TRUE(scroll->IsDragging());
  // Each move carries the items with the finger. The move right after rows were added at the
  // start begins the drag anew and moves nothing; none pulls them back by the shift.
  int prepends = 0;
  bool shiftedLastMove = false;
  for (int i = 0; i < 60; ++i) {
    std::vector<std::pair<Ref<SceneObject>, float>> before;
    for (RectTransform* item : scroll->CurrentItems()) before.push_back({&item->Owner(), item->Position().y});
    const int start = scroll->startViewIndex;
    finger.y -= 12;  // pulls the content down: earlier rows come into view
    MoveTo(finger);
    const float expected = shiftedLastMove ? 0.0f : -12.0f;
    for (const auto& [ref, y] : before) {
      if (SceneObject* item = ref.Get()) {
        ASSERT_NEAR(item->Transform().Position().y - y, expected, 0.01f) << "move " << i;
      }
    }
    shiftedLastMove = scroll->startViewIndex < start;
    if (shiftedLastMove) ++prepends;
  }
  Release(finger);
  EXPECT_GT(prepends, 0);
}

// Narrower than one cell, the grid has no rows: it makes nothing and every maintenance step,
// including the removal pass over a child the scene added, passes without a fault.
TEST_F(GridScrollTest, AGridNarrowerThanOneCellMakesNothingAndNeverFaults) {
  struct Case {
    float width;
    int perRow;
  };
  for (const Case c : {Case{0, 0}, Case{60, 0}, Case{99.5f, 0}, Case{100, 1}, Case{250, 2}, Case{400, 4}}) {
    SCOPED_TRACE(c.width);
    createdIndices.clear();
    log.Sink().Clear();
    Build({.maxCount = 50, .width = c.width, .paddingBottom = 3 * kViewHeight});
    Step();
    EXPECT_EQ(scroll->GetHorizontalhorizontalCount(), c.perRow);
    if (c.perRow == 0) {
      Create("Header", content)->Transform().Place({0, 1}, {50, 50}, {0, 0});
      for (const float p : {-500.0f, 0.0f, 450.0f, 1500.0f, 2500.0f}) {
        SetP(p);
        StepFrames(3);
      }
      EXPECT_TRUE(createdIndices.empty());
      EXPECT_EQ(scroll->startViewIndex, 0);
      EXPECT_EQ(scroll->endViewIndex, 0);
      for (const LogLine& line : log.Sink().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.message;
    } else {
      EXPECT_FALSE(createdIndices.empty());
      EXPECT_EQ(scroll->endViewIndex % c.perRow, 0);
    }
    Destroy(view->Parent());
    Step();
  }
}

TEST_F(GridScrollTest, AtTheTopTheStartStepMakesNothingAndLeavesTheContent) {
  Build({.maxCount = 100});
  Step();
  const int end = scroll->endViewIndex;
  SetP(100);  // within half a view of the top: the start step runs
  const int made = static_cast<int>(createdIndices.size());
  Step();
  EXPECT_EQ(static_cast<int>(createdIndices.size()), made);
  EXPECT_FLOAT_EQ(P(), 100);
  EXPECT_EQ(scroll->startViewIndex, 0);
  EXPECT_EQ(scroll->endViewIndex, end);
}

}  // namespace
}  // namespace dm::test
