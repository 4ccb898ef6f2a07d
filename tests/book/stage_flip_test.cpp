// The automatic page flip: one turn per request, the corner's path and timing, and a pointer that
// rests on the screen during a turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "book_fixture.h"

namespace dm::test {
namespace {

struct Sample {
  double time;
  Vector3 follow;
  bool dragging;
};

class StageFlipTest : public BookFixture {
 protected:
  // Steps until the book raises OnFlip (or a bound of frames passes), recording the follow point
  // after every frame in which it changed.
  std::vector<Sample> RunTurn(int* flips, int maxFrames = 600) {
    std::vector<Sample> samples;
    Vector3 last = Book().f;
    for (int i = 0; i < maxFrames && *flips == 0; ++i) {
      Step();
      if (!(Book().f == last)) samples.push_back({engine.Time(), Book().f, Book().pageDragging});
      last = Book().f;
    }
    return samples;
  }
};

TEST_F(StageFlipTest, TwoRequestsInOneFrameStartOneTurn) {
  Build();
  StageFlip& flip = *parts.flip;
  int* flips = CountFlips();
  const int routinesBefore = engine.ActiveRoutineCount();
  flip.FlipRightPage();
  flip.FlipRightPage();
  EXPECT_TRUE(flip.isFlipping);
  EXPECT_EQ(engine.ActiveRoutineCount(), routinesBefore + 1);
  // A request in a later frame of the same turn is dropped as well, not queued.
  StepFrames(5);
  const int routinesDuring = engine.ActiveRoutineCount();
  flip.FlipRightPage();
  EXPECT_EQ(engine.ActiveRoutineCount(), routinesDuring);

  RunTurn(flips);
  EXPECT_EQ(*flips, 1);
  EXPECT_FALSE(flip.isFlipping);
  RunFor(2.0);
  EXPECT_EQ(*flips, 1) << "a dropped request must not turn a page later";
  EXPECT_EQ(engine.ActiveRoutineCount(), routinesBefore);

  // Once the turn is over the next request is accepted.
  int* secondFlips = CountFlips();
  flip.FlipRightPage();
  EXPECT_TRUE(flip.isFlipping);
  RunTurn(secondFlips);
  EXPECT_EQ(*secondFlips, 1);
  EXPECT_EQ(*flips, 2);
}

TEST_F(StageFlipTest, CornerRunsAlongTheParabolaInFortyTimedStepsThenTurnsForward) {
  Build();
  const BookInfinity& b = Book();
  const float xc = (b.ebr.x + b.ebl.x) / 2;
  const float xl = (b.ebr.x - b.ebl.x) / 2 * 0.9f;
  const float h = std::fabs(b.ebr.y) * 0.9f;
  ASSERT_GT(xl, 0);
  ASSERT_GT(h, 0);
  int* flips = CountFlips();
  parts.flip->FlipRightPage();
  const std::vector<Sample> samples = RunTurn(flips);
  ASSERT_EQ(*flips, 1);

  std::vector<Sample> drag;
  for (const Sample& s : samples) {
    if (s.dragging) drag.push_back(s);
  }
  // The drag starts at the first point, which the first update repeats: 40 distinct points.
  ASSERT_EQ(drag.size(), 40u);
  for (size_t k = 0; k < drag.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    const float x = xc + xl - static_cast<float>(k) * (xl / 20);
    EXPECT_NEAR(drag[k].follow.x, x, 0.05f);
    EXPECT_NEAR(drag[k].follow.y, -(h / (xl * xl)) * (x - xc) * (x - xc), 0.05f);
    EXPECT_EQ(drag[k].follow.z, 0.0f);
    if (k > 1) {
      EXPECT_GE(drag[k].time - drag[k - 1].time, 0.025 - 1e-6);
    }
  }
  EXPECT_NEAR(drag.front().follow.y, -h, 0.05f);       // starts near the outer bottom corner
  EXPECT_NEAR(drag[20].follow.x, xc, 0.05f);           // over the spine…
  EXPECT_NEAR(drag[20].follow.y, 0.0f, 0.05f);         // …at the top of the arc
  EXPECT_NEAR(drag.back().follow.x, xc - xl + xl / 20, 0.05f);
  // Then the release tween towards the left page's corner: five more points, no drag.
  EXPECT_EQ(samples.size() - drag.size(), 5u);
  EXPECT_LT(samples.back().follow.x, drag.back().follow.x);
}

// A pointer resting over the right page while a turn runs: the game's book (not interactable) keeps
// to the parabola and completes the turn; an interactable book is pulled towards the pointer.
class StageFlipPointerTest : public StageFlipTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StageFlipPointerTest, RestingPointerPullsOnlyAnInteractableBook) {
  const bool interactable = GetParam();
  BookOptions options;
  options.interactable = interactable;
  Build(options);
  const BookInfinity& b = Book();
  const float xc = (b.ebr.x + b.ebl.x) / 2;
  const float xl = (b.ebr.x - b.ebl.x) / 2 * 0.9f;
  const float h = std::fabs(b.ebr.y) * 0.9f;
  MoveTo({kWidth * 0.9f, kHeight * 0.1f});  // the bottom right of the screen
  int* flips = CountFlips();
  parts.flip->FlipRightPage();
  const std::vector<Sample> samples = RunTurn(flips);
  int offParabola = 0;
  for (const Sample& s : samples) {
    if (!s.dragging) continue;
    const float y = -(h / (xl * xl)) * (s.follow.x - xc) * (s.follow.x - xc);
    if (std::fabs(s.follow.y - y) > 0.05f) ++offParabola;
  }
  if (interactable) {
    EXPECT_GT(offParabola, 0);
  } else {
    EXPECT_EQ(offParabola, 0);
    EXPECT_EQ(*flips, 1);
    EXPECT_FALSE(parts.flip->isFlipping);
  }
}

INSTANTIATE_TEST_SUITE_P(Interactable, StageFlipPointerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Yes") : std::string("No"); });

}  // namespace
}  // namespace dm::test
