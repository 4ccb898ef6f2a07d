// Tweens: timing against game time, eases at known points, sequences, Complete, Kill, faults.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/tween.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Checks the ease curves as plain functions first, then runs tweens and sequences on live scene
// objects in simulated frames of 1/60 s. A tween with a duration, made between frames, shows its
// start value in the first frame stepped, so n/60 s of progress needs n + 1 frames; the
// odd-looking frame counts below follow from that. The usual path is to make a tween, step the
// clock, and read back the position, the value, the callback counters or the state of the handle.
// Callbacks capture test locals by reference, so these must outlive the stepping.
TEST(EaseTest, CurvesHitTheirTextbookValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The expected values come from the usual closed forms. InExpo at 0.5 is 2^(10 * 0.5 - 10) =
  // 2^-5 = 0.03125, InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and InBounce at 0.5 is 1 minus
  // OutBounce at 0.5. OutElastic is sampled at 0.075 because its sine term is zero there, which
  // the factor 0.0f spells out, so the curve crosses exactly 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.6f, 0.2f},
      {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::InBack, 0.5f, 0.125f * (2.70158f - 2 * 1.70158f)},  // dips below 0
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.075f, 1.0f + std::pow(2.0f, -0.75f) * 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
  // This walks the enum by number, so it relies on Linear being the first ease, InOutBounce the
  // last, and no gaps between them. An ease declared after InOutBounce would go unchecked. The
  // bare exponential formula gives 2^-10, about 0.001, at 0, so an ease that does not pin its ends
  // fails the 1e-5 tolerance.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(EaseValue(static_cast<Ease>(e), 1), 1, 1e-5) << e;
  }
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0);   // the back curves overshoot
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1);
}

// Gives each test a fresh item at world position (100, 100, 0). Pos() reads the world position,
// the same value DoMove drives, so expected numbers can be compared directly without converting
// from anchored coordinates.
class TweenTest : public UiFixture {
 protected:
  void SetUp() override {
    canvas = MakeCanvas("Canvas", RenderMode::Camera);
    item = MakeTarget(&canvas->Owner(), "Item", {10, 10});
    item->Transform().SetPosition({100, 100, 0});
  }
  Vector3 Pos() { return item->Transform().Position(); }

  Canvas* canvas = nullptr;
  SceneObject* item = nullptr;
};

TEST_F(TweenTest, MoveFollowsItsEaseAndEndsExactlyAtItsDuration) {
  int completions = 0;
  DoMove(item->Transform(), {200, 100, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Step();  // the creation frame shows the start
  EXPECT_NEAR(Pos().x, 100, 1e-3);
  StepFrames(15);  // 0.25 s
  EXPECT_NEAR(Pos().x, 150, 1e-2);
  // This makes 29 frames after the creation frame, or 0.4833 s of 0.5 s, so the move must still be
  // short of its target and its completion must not have run.
  StepFrames(14);
  EXPECT_EQ(completions, 0);
  EXPECT_LT(Pos().x, 200);
  Step();  // 30 frames = 0.5 s
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(Pos().x, 200, 1e-4);
  // Extra frames past the end show that a finished tween does not report completion again.
  StepFrames(5);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  DoMove(item->Transform(), {200, 100, 0}, 1.0f);
  StepFrames(31);  // 0.5 s after the creation frame
  // OutQuad gives 0.75 at half time, so x is 175; a linear default would give 150 and fail.
  EXPECT_NEAR(Pos().x, 100 + 100 * 0.75f, 0.05);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenStartsNotWhenItIsMade) {
  Sequence seq = Sequence::Create();
  // Only y tells the two start times apart, since x is 100 either way. Read at its start, the
  // second move holds y at 200; read when made, it would run from y 100 and stand at 150 halfway.
  seq.Append(DoMove(item->Transform(), {100, 200, 0}, 0.2f));
  seq.Append(DoMove(item->Transform(), {300, 200, 0}, 0.2f).SetEase(Ease::Linear));
  StepFrames(19);  // 0.3 s: halfway through the second move, which started at (100, 200)
  EXPECT_NEAR(Pos().x, 200, 0.5);
  EXPECT_NEAR(Pos().y, 200, 1e-3);
}

TEST_F(TweenTest, SequenceAppendJoinIntervalAndCallbacksRunOnTheirTimetable) {
  SceneObject* other = MakeTarget(&canvas->Owner(), "Other", {10, 10});
  std::vector<std::string> events;
  std::vector<double> times;
  auto mark = [&](const char* what) {
    events.push_back(what);
    times.push_back(engine.Time());
  };
  Sequence seq = Sequence::Create();
  // Join starts together with the move appended before it, so it ends at 0.2 while the move runs
  // to 0.4. The interval then ends at 0.5, where the callback takes no time, and the scale runs
  // from 0.5 to 0.8, which is also the full duration.
  seq.Append(DoMove(item->Transform(), {0, 0, 0}, 0.4f).OnComplete([&] { mark("move"); }))
      .Join(DoAnchorPos(other->Transform(), {50, 50}, 0.2f).OnComplete([&] { mark("join"); }))
      .AppendInterval(0.1f)
      .AppendCallback([&] { mark("callback"); })
      .Append(DoScale(item->Transform(), 2.0f, 0.3f).OnComplete([&] { mark("scale"); }));
  seq.OnComplete([&] { mark("sequence"); });
  EXPECT_NEAR(seq.Duration(), 0.8f, 1e-5);
  RunFor(1.0);
  // ASSERT rather than EXPECT, because the loop below indexes expected[] by the number of recorded
  // times. Scale and sequence both finish at 0.8, so this also fixes that the inner completion
  // runs before the outer one.
  ASSERT_EQ(events, (std::vector<std::string>{"join", "move", "callback", "scale", "sequence"}));
  const double expected[] = {0.2, 0.4, 0.5, 0.8, 0.8};
  for (size_t i = 0; i < times.size(); ++i) {
    // Made before the first frame (game time 0): each step lands in the first frame at or after it.
    EXPECT_GE(times[i] + 1e-6, expected[i]) << events[i];
    EXPECT_LT(times[i], expected[i] + 1.0 / 60 - 1e-6) << events[i];
  }
  EXPECT_NEAR(item->Transform().LocalScale().x, 2, 1e-4);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, CompleteJumpsToTheEndStateAndRunsEveryCompletionOnce) {
  SceneObject* other = MakeTarget(&canvas->Owner(), "Other", {10, 10});
  int inner = 0, callback = 0, outer = 0;
  Sequence seq = Sequence::Create();
  seq.Append(DoMove(item->Transform(), {300, 300, 0}, 1.0f).OnComplete([&] { ++inner; }))
      .Join(DoAnchorPos(other->Transform(), {-40, 0}, 0.5f))
      .AppendCallback([&] { ++callback; });
  seq.OnComplete([&] { ++outer; });
  // Ten frames are 0.15 s of progress, so the move, the join and the callback at 1.0 are all still
  // pending when Complete is called.
  StepFrames(10);
  seq.Complete();
  EXPECT_NEAR(Pos().x, 300, 1e-4);
  EXPECT_NEAR(other->Transform().AnchoredPosition().x, -40, 1e-4);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(callback, 1);
  EXPECT_EQ(outer, 1);
  EXPECT_FALSE(seq.IsPlaying());
  seq.Complete();  // a second Complete does nothing
  StepFrames(60);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 1);
}

TEST_F(TweenTest, ZeroDurationSnapsInTheFrameItWasMadeIn) {
  class Snapper : public Component {
   public:
    void Update() override {
      // The done flag limits this to a single tween; without it every Update would start another.
      if (!done) DoAnchorPos(Transform(), {77, 0}, 0);
      done = true;
    }
    bool done = false;
  };
  item->AddComponent<Snapper>();
  Step();  // the Update of this frame makes the tween; the animation step of the same frame ends it
  EXPECT_NEAR(item->Transform().AnchoredPosition().x, 77, 1e-4);
}

TEST_F(TweenTest, TweensOfDestroyedTargetsAreKilledSilently) {
  int completions = 0;
  Tween t = DoMove(item->Transform(), {0, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  Sequence seq = Sequence::Create();
  // The appended callback has no target of its own, yet it must not run either: losing the scale's
  // target ends the whole sequence, not just that step.
  seq.Append(DoScale(item->Transform(), 3.0f, 0.2f)).AppendCallback([&] { ++completions; });
  StepFrames(5);
  Destroy(item);
  StepFrames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(seq.IsActive());
  // The handles could report inactive while entries stay behind, so the manager's own count is
  // checked as well.
  EXPECT_EQ(ui.Tweens().ActiveCount(), 0);
  EXPECT_FALSE(log.Contains("exception"));
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndAThrowingCallbackStopsOnlyItsTween) {
  int a = 0, b = 0;
  Tween killed = DoFloat([] { return 0.0f; }, [](float) {}, 1, 0.1f).OnComplete([&] { ++a; });
  DoFloat([] { return 0.0f; }, [](float) {}, 1, 0.1f).OnComplete([] { throw std::runtime_error("bad callback"); });
  float value = 0;
  // Made after the throwing tween and lasting twice as long, so it must survive the frame of the
  // exception and still reach 10.
  DoFloat([&] { return value; }, [&](float v) { value = v; }, 10, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++b; });
  killed.Kill();
  RunFor(0.5);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_TRUE(log.Contains("bad callback"));
}

TEST_F(TweenTest, DelayAndLoops) {
  float value = 0;
  // The timetable is delay to 0.5 s, up to 0.75 s, back down to 1.0 s. Frame 45 is at 44/60 s,
  // 0.2333 s into the first loop, giving 14/15. Frame 60 is at 59/60 s, the same distance into the
  // return loop, giving 1/15 = 0.0667, which is why the tolerance is 0.07.
  Tween t = DoFloat([&] { return value; }, [&](float v) { value = v; }, 1, 0.25f)
                .SetEase(Ease::Linear)
                .SetDelay(0.5f)
                .SetLoops(2, LoopType::Yoyo);
  StepFrames(30);  // 0.4833 s: still in the delay
  EXPECT_FLOAT_EQ(value, 0);
  StepFrames(15);  // 0.25 s into the first loop
  EXPECT_NEAR(value, 1.0f - 1.0f / 15, 0.07);
  StepFrames(15);  // end of the yoyo loop: back at the start
  EXPECT_NEAR(value, 0, 0.07);
  StepFrames(5);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, UnlinkedTweensEndWithTheSceneLinkedOnesWithTheirTargets) {
  engine.RegisterScene("next", [](Engine&) {});
  float value = 0;
  // All three last 10 s, far longer than the few frames stepped, so an inactive handle can only
  // come from the scene change. This one passes no object to DoFloat, while the next passes the
  // survivor as its last argument.
  Tween unlinked = DoFloat([&] { return value; }, [&](float v) { value = v; }, 1, 10);
  SceneObject* survivor = Create("Survivor");
  engine.MarkSurvivor(survivor);
  Tween linked = DoFloat([] { return 0.0f; }, [](float) {}, 1, 10, survivor);
  Sequence moving = Sequence::Create();
  // The sequence itself is given no link; it stays active across the load with a step that
  // animates the survivor.
  moving.Append(DoAnchorPos(survivor->Transform(), {10, 0}, 10));
  StepFrames(2);
  engine.LoadScene("next");
  StepFrames(2);
  EXPECT_FALSE(unlinked.IsActive());
  EXPECT_TRUE(linked.IsActive());
  EXPECT_TRUE(moving.IsActive());
}

TEST_F(TweenTest, EmptyHandlesIgnoreCalls) {
  Tween none;
  none.Complete();
  none.Kill();
  EXPECT_FALSE(none.IsActive());
  // Default construction gives an empty handle, unlike Sequence::Create(), so Append has no
  // sequence to add to and must leave it not playing.
  Sequence empty;
  empty.Append(DoFloat([] { return 0.0f; }, [](float) {}, 1, 1));
  EXPECT_FALSE(empty.IsPlaying());
}

}  // namespace
}  // namespace dm::test
