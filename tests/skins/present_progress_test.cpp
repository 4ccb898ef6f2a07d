// The present progress bar: cycle positions and present levels, the short first cycle, the full
// bar, completion, and the animator list built before the component starts.
#include "present/present_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "present/present_bar_builder.h"
#include "scenes/scene_kit.h"
#include "support/ui_fixture.h"

namespace dm {
namespace {

// Checks the present progress bar on two builds: a bare bar of coloured, pulsing parts, and the
// bar the scene builder makes, measured in world units. In the first, a level goes into
// SetCurrentPhaseFromLevelBefore and the outcome is read back from the parts, as a look drawn from
// colour and visibility and as the Speed given to the animator. SetCurrentPhaseComplete takes no
// level and works on the layout before it, so the order of these calls matters. The three colours
// differ so that colour alone tells a visible part's state.
const Color kComplete{0, 1, 0, 1};
const Color kCurrent{1, 1, 0, 1};
const Color kAhead{0.5f, 0.5f, 0.5f, 1};

enum class Look { Complete, Current, Ahead, Hidden };

class PresentProgressTest : public test::UiFixture {
 protected:
  // A bar of `count` parts, each an image with a pulsing animator paced by "Speed".
  PresentProgress& Build(int count) {
    SceneObject* bar = Create("PresentProgress");
    for (int i = 0; i < count; ++i) {
      SceneObject* part = Create("Part" + std::to_string(i), bar);
      Image* image = part->AddComponent<Image>();
      auto* animator = part->AddComponent<Animator>();
      AnimatorState pulse("Pulse", 1.0f);
      pulse.speedParameter = PresentProgress::SPEED_PARAMETER;
      // The scale goes from 1 to 2 and back over the pulse, so a part whose Speed stays 0 rests at
      // 1 and a running one can be told by its size.
      pulse.tracks.push_back({"", AnimatedProperty::LocalScale, {{0, 1}, {0.5f, 2}, {1, 1}}});
      animator->AddState(pulse);
      parts.push_back(image);
      animators.push_back(animator);
    }
    progress = bar->AddComponent<PresentProgress>();
    for (Image* image : parts) progress->_progressParts.emplace_back(image);
    progress->_colorComplete = kComplete;
    progress->_colorCurrent = kCurrent;
    progress->_colorNotComplete = kAhead;
    return *progress;
  }
  Look LookOf(int part) const {
    const Image* image = parts[part];
    // Visibility is asked first, as a hidden part counts as Hidden whatever colour it has kept. A
    // visible part in none of the three colours fails the test.
    if (!image->Owner().ActiveSelf()) return Look::Hidden;
    if (image->GetColor() == kComplete) return Look::Complete;
    if (image->GetColor() == kCurrent) return Look::Current;
    if (image->GetColor() == kAhead) return Look::Ahead;
    ADD_FAILURE() << "part " << part << " has none of the bar's colours";
    return Look::Hidden;
  }
  std::vector<Look> Looks() const {
    std::vector<Look> looks;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) looks.push_back(LookOf(i));
    return looks;
  }
  std::vector<float> Speeds() const {
    std::vector<float> speeds;
    for (const Animator* a : animators) speeds.push_back(a->GetFloat(PresentProgress::SPEED_PARAMETER));
    return speeds;
  }

  std::vector<Image*> parts;
  std::vector<Animator*> animators;
  PresentProgress* progress = nullptr;
};

// Levels 1 to 3 have index level - 1; from level 4 the index is (level - 4) modulo the part count.
// With five parts, level 14 gives 10 mod 5 = 0 and level 103 gives 99 mod 5 = 4. A present falls
// on the last index of a cycle, which is 2 in the first and 4 later.
TEST_F(PresentProgressTest, PositionsAndPresentLevelsWithFiveParts) {
  PresentProgress& bar = Build(5);
  struct Case {
    int level, index;
    bool present;
  };
  const Case cases[] = {{1, 0, false}, {2, 1, false}, {3, 2, true},   {4, 0, false},  {5, 1, false},
                        {7, 3, false}, {8, 4, true},  {9, 0, false},  {12, 3, false}, {13, 4, true},
                        {14, 0, false}, {18, 4, true}, {19, 0, false}, {103, 4, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(bar.GetIndexFromLevel(c.level), c.index) << "level " << c.level;
    EXPECT_EQ(bar.IsPresentPhase(c.level), c.present) << "level " << c.level;
  }
  std::vector<int> presents;
  for (int level = 1; level <= 20; ++level) {
    if (bar.IsPresentPhase(level)) presents.push_back(level);
  }
  EXPECT_EQ(presents, (std::vector<int>{3, 8, 13, 18}));
}

// Later cycles are as long as the bar; the first one always has three stages.
TEST_F(PresentProgressTest, PresentLevelsFollowThePartCount) {
  struct Case {
    int parts;
    std::vector<int> presents;
  };
  // After the first present at 3 they come one bar length apart: with seven parts 3, then 3 + 7 =
  // 10, then 17.
  for (const Case& c : {Case{3, {3, 6, 9, 12}}, Case{4, {3, 7, 11, 15}}, Case{7, {3, 10, 17}}}) {
    PresentProgress& bar = Build(c.parts);
    std::vector<int> presents;
    for (int level = 1; level <= c.presents.back(); ++level) {
      if (bar.IsPresentPhase(level)) presents.push_back(level);
    }
    EXPECT_EQ(presents, c.presents) << c.parts << " parts";
    // Build appends to both lists and wires all of parts into the bar, so without clearing, the
    // four-part bar would get 3 + 4 = 7 parts.
    parts.clear();
    animators.clear();
  }
}

// The first cycle shows parts 0, 1 and the present part; the level's part is the current one.
TEST_F(PresentProgressTest, FirstCycleShowsTheShortBar) {
  using L = Look;
  struct Case {
    int level;
    std::vector<Look> looks;
    std::vector<float> speeds;
  };
  const Case cases[] = {
      {1, {L::Current, L::Ahead, L::Hidden, L::Hidden, L::Ahead}, {1, 0, 0, 0, 0}},
      {2, {L::Complete, L::Current, L::Hidden, L::Hidden, L::Ahead}, {0, 1, 0, 0, 0}},
      {3, {L::Complete, L::Complete, L::Hidden, L::Hidden, L::Current}, {0, 0, 0, 0, 1}},
  };
  PresentProgress& bar = Build(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.Sink().Clear();
    bar.SetCurrentPhaseFromLevelBefore(c.level);
    EXPECT_EQ(Looks(), c.looks);
    EXPECT_EQ(Speeds(), c.speeds);
    // The logged number is the index, not the part: level 3 logs 2 although part 4 is the current
    // one.
    const std::string line = "currentIndex: " + std::to_string(c.level - 1);
    int written = 0;
    for (const LogLine& l : log.Sink().Lines()) written += l.message == line ? 1 : 0;
    EXPECT_EQ(written, 4);  // once, then once per shown part
  }
}

TEST_F(PresentProgressTest, LaterCyclesShowEveryPartAgain) {
  using L = Look;
  struct Case {
    int level;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      {4, {L::Current, L::Ahead, L::Ahead, L::Ahead, L::Ahead}},
      {6, {L::Complete, L::Complete, L::Current, L::Ahead, L::Ahead}},
      {8, {L::Complete, L::Complete, L::Complete, L::Complete, L::Current}},
      {9, {L::Current, L::Ahead, L::Ahead, L::Ahead, L::Ahead}},
  };
  PresentProgress& bar = Build(5);
  // Level 3 leaves parts 2 and 3 hidden, so the first row proves that a later cycle shows them
  // again.
  bar.SetCurrentPhaseFromLevelBefore(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.Sink().Clear();
    bar.SetCurrentPhaseFromLevelBefore(c.level);
    EXPECT_EQ(Looks(), c.looks);
    std::vector<float> speeds(5, 0.0f);
    // From level 4 on, index and part number agree, so the index picks the running animator; in
    // the first cycle, level 3 would give 2 for part 4.
    speeds[bar.GetIndexFromLevel(c.level)] = 1;
    EXPECT_EQ(Speeds(), speeds);
    EXPECT_EQ(log.Count("currentIndex: "), 0);
  }
}

// Completion marks the part the last layout made current, in that layout's order.
TEST_F(PresentProgressTest, CompletionMarksTheCurrentPartOfTheLastLayout) {
  using L = Look;
  struct Case {
    int level;
    std::vector<Look> looks;
    int running;
  };
  const Case cases[] = {
      {2, {L::Complete, L::Complete, L::Hidden, L::Hidden, L::Ahead}, 1},
      {3, {L::Complete, L::Complete, L::Hidden, L::Hidden, L::Complete}, 4},
      {6, {L::Complete, L::Complete, L::Complete, L::Ahead, L::Ahead}, 2},
      {8, {L::Complete, L::Complete, L::Complete, L::Complete, L::Complete}, 4},
  };
  PresentProgress& bar = Build(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    bar.SetCurrentPhaseFromLevelBefore(c.level);
    // Completion changes the colour of the current part and leaves its Speed at 1, so running
    // names the part that was current. For level 3 that is part 4, the third one shown, not index
    // 2.
    bar.SetCurrentPhaseComplete();
    EXPECT_EQ(Looks(), c.looks);
    std::vector<float> speeds(5, 0.0f);
    speeds[c.running] = 1;
    EXPECT_EQ(Speeds(), speeds);
  }
}

// Only the current part's animation moves; the others stand at rest.
TEST_F(PresentProgressTest, OnlyTheCurrentPartAnimates) {
  PresentProgress& bar = Build(5);
  // The start runs in this frame and stops the parts, so the layout that follows is what sets part
  // 2 going: (6 - 4) mod 5 = 2.
  Step();
  bar.SetCurrentPhaseFromLevelBefore(6);
  StepFrames(15);
  for (int i = 0; i < 5; ++i) {
    const float scale = parts[i]->Owner().Transform().LocalScale().x;
    if (i == 2) {
      EXPECT_GT(scale, 1.2f) << "part " << i;
    } else {
      EXPECT_FLOAT_EQ(scale, 1.0f) << "part " << i;
    }
  }
}

// The stage screen may lay the bar out before the component's start; the start then keeps it.
TEST_F(PresentProgressTest, LayoutBeforeStartKeepsItsAnimationAfterStart) {
  PresentProgress& bar = Build(5);
  // Neither the start nor a layout writes 3, so a 3 left over would betray a part that was not
  // set.
  for (Animator* a : animators) a->SetFloat(PresentProgress::SPEED_PARAMETER, 3);
  ASSERT_FALSE(bar.HasStarted());
  bar.SetCurrentPhaseFromLevelBefore(5);
  EXPECT_EQ(Speeds(), (std::vector<float>{0, 1, 0, 0, 0}));
  // This step runs the start, which zeroes the speeds when no layout came first, as
  // StartStopsEveryPart shows; here the 1 must survive.
  Step();
  ASSERT_TRUE(bar.HasStarted());
  EXPECT_EQ(Speeds(), (std::vector<float>{0, 1, 0, 0, 0}));
}

// Started first, the bar stands still everywhere until a layout says which part is current.
TEST_F(PresentProgressTest, StartStopsEveryPart) {
  Build(5);
  for (Animator* a : animators) a->SetFloat(PresentProgress::SPEED_PARAMETER, 3);
  Step();
  EXPECT_EQ(Speeds(), (std::vector<float>(5, 0.0f)));
}

}  // namespace
}  // namespace dm

namespace dm {
namespace {

// The stage screen's bar: five parts, the last the present, and the short first-cycle bar centred
// under the card like the full one.
class PresentBarSceneTest : public test::UiFixture {
 protected:
  PresentBarSceneTest() {
    SceneObject* hud = &MakeCanvas("Hud")->Owner();
    hud->Transform().Place({0.5f, 0.5f}, {1080, 1920}, {0, 0});
    SceneKit kit{engine, DOODLEMERE_ASSET_DIR};
    bar = BuildPresentBar(kit, hud);
  }
  // Left edge of the leftmost and right edge of the rightmost shown part, in world units.
  std::pair<float, float> ShownSpan() {
    // No frame runs between the layout call and this measurement, so the rebuild is forced;
    // otherwise the corners could still be those of the former bar.
    LayoutRebuilder::ForceRebuildLayoutImmediate(bar->Transform());
    // The limits start inverted, so with no part shown left stays greater than right and the
    // caller's EXPECT_LT fails.
    float left = 1e9f, right = -1e9f;
    for (const Ref<Image>& part : bar->_progressParts) {
      if (!part->Owner().ActiveSelf()) continue;
      Vector3 corners[4];
      part->Transform().GetWorldCorners(corners);
      left = std::min(left, corners[0].x);
      right = std::max(right, corners[2].x);
    }
    return {left, right};
  }
  float BarCentre() {
    Vector3 corners[4];
    bar->Transform().GetWorldCorners(corners);
    return (corners[0].x + corners[2].x) / 2;
  }

  PresentProgress* bar = nullptr;
};

TEST_F(PresentBarSceneTest, FivePartsWithThePresentLast) {
  ASSERT_EQ(bar->_progressParts.size(), 5u);
  EXPECT_EQ(bar->_progressParts.back()->Owner().Name(), "PresentPartGift");
  for (const Ref<Image>& part : bar->_progressParts) EXPECT_NE(part->Owner().GetComponent<Animator>(), nullptr);
}

TEST_F(PresentBarSceneTest, ShortAndFullBarsAreCentred) {
  for (int level : {1, 4}) {
    SCOPED_TRACE(level);
    bar->SetCurrentPhaseFromLevelBefore(level);
    const auto [left, right] = ShownSpan();
    EXPECT_LT(left, right);
    EXPECT_NEAR((left + right) / 2, BarCentre(), 0.5f);
  }
  bar->SetCurrentPhaseFromLevelBefore(1);
  const float shortWidth = ShownSpan().second - ShownSpan().first;
  bar->SetCurrentPhaseFromLevelBefore(4);
  // Two more parts must widen the bar by over 100 units; a layout that kept the hidden parts'
  // space would give equal widths.
  EXPECT_GT(ShownSpan().second - ShownSpan().first, shortWidth + 100);
}

}  // namespace
}  // namespace dm
