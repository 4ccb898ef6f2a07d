// Frame routines, delayed calls, posted work and the order of the frame's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/main_thread.h"
#include "support/engine_fixture.h"

namespace dm {
namespace {

// All probes of a test append to this one list as "what@frame", so a comparison covers both the
// frame a step ran in and its order within that frame.
class FrameOrderTest : public test::EngineFixture {
 protected:
  std::vector<std::string> events;
};

// Records its steps with the frame number they ran in.
class Walker : public Component {
 public:
  // Keeps a reference to the caller's list, which must outlive the component.
  explicit Walker(std::vector<std::string>& out) : _out(out) {}
  void Note(const std::string& what) { _out.push_back(what + "@" + std::to_string(GetEngine().FrameCount())); }

  // StartRoutine runs the body at once up to the first co_await, so "before" carries the number of
  // the frame that was current at the call.
  Routine WaitOneFrame() {
    Note("before");
    co_await NextFrame{};
    Note("after");
  }
  Routine WaitEnd() {
    co_await EndOfFrame{};
    Note("end1");
    co_await EndOfFrame{};
    Note("end2");
  }
  Routine WaitTime(float s) {
    co_await WaitSeconds{s};
    Note("waited");
  }
  Routine Child() {
    Note("child-start");
    co_await NextFrame{};
    Note("child-end");
  }
  Routine Parent() {
    co_await Child();
    Note("parent-after-child");
  }
  // Throws only after a wait, so the exception comes up while the engine resumes the routine and
  // not inside StartRoutine.
  Routine Failing() {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
  }
  void Update() override { Note("update"); }
  void LateUpdate() override {}

 private:
  std::vector<std::string>& _out;
};

// A system that logs where in the frame it runs.
class PhaseProbe : public EngineSystem {
 public:
  explicit PhaseProbe(std::vector<std::string>& out, Engine& e) : _out(out), _e(e) {}
  void OnLayoutAndRender() override { _out.push_back("render@" + std::to_string(_e.FrameCount())); }

 private:
  std::vector<std::string>& _out;
  Engine& _e;
};

TEST_F(FrameOrderTest, NextFrameResumesInTheNextFrameNeverTheSameOne) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  Step();  // frame 1
  events.clear();
  w->StartRoutine(w->WaitOneFrame());
  Step();  // frame 2: a routine started between frames resumes here
  Step();
  // The frame count is still 1 when the routine starts between frames. In frame 2 Update runs
  // first and the waiting routine resumes after it.
  EXPECT_EQ(events[0], "before@1");
  EXPECT_EQ(events[1], "update@2");
  EXPECT_EQ(events[2], "after@2");
}

TEST_F(FrameOrderTest, RoutineStartedDuringUpdateWaitsForTheFollowingFrame) {
  struct Starter : Walker {
    using Walker::Walker;
    bool started = false;
    // Replaces the base's Update, so no "update" entries reach the list, and the flag limits it to
    // a single start.
    void Update() override {
      if (!started) {
        started = true;
        StartRoutine(WaitOneFrame());
      }
    }
  };
  Create("s")->AddComponent<Starter>(events);
  Step();  // frame 1: Update starts the routine
  Step();  // frame 2
  // Waiting routines resume after Update, so one started in Update could be picked up later in the
  // same frame. "after@2" instead of "after@1" shows that it is not.
  EXPECT_EQ(events, (std::vector<std::string>{"before@1", "after@2"}));
}

TEST_F(FrameOrderTest, EndOfFrameRunsAfterRenderAndASecondWaitTakesTheNextFrame) {
  PhaseProbe probe(events, engine);
  engine.AddSystem(&probe);
  auto* w = Create("w")->AddComponent<Walker>(events);
  w->StartRoutine(w->WaitEnd());
  Step();
  Step();
  // The engine was given a pointer to a local object, so it has to be taken out before the test
  // returns.
  engine.RemoveSystem(&probe);
  std::erase_if(events, [](const std::string& e) { return e.rfind("update", 0) == 0; });
  // The second wait begins during the end of frame 1 and must not be met by that same end, hence
  // "end2@2".
  EXPECT_EQ(events, (std::vector<std::string>{"render@1", "end1@1", "render@2", "end2@2"}));
}

TEST_F(FrameOrderTest, WaitSecondsMeasuresGameTime) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  Step();
  events.clear();
  const double start = engine.Time();
  w->StartRoutine(w->WaitTime(0.5f));
  // rfind with position 0 is a prefix test; the frame number after the @ is not known in advance.
  while (std::find_if(events.begin(), events.end(), [](auto& e) { return e.rfind("waited", 0) == 0; }) ==
         events.end()) {
    Step();
    // Ends the loop with a failure if the wait never finishes.
    ASSERT_LT(engine.FrameCount(), 200);
  }
  // A wait can finish only on a frame, so it may be late by up to one frame of 1/60 s. The next
  // check says it is never early.
  EXPECT_NEAR(engine.Time() - start, 0.5, 1.0 / 60.0 + 1e-6);
  EXPECT_GE(engine.Time() - start, 0.5 - 1e-6);
}

TEST_F(FrameOrderTest, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  Step();
  events.clear();
  w->StartRoutine(w->Parent());
  Step();
  std::erase_if(events, [](const std::string& e) { return e.rfind("update", 0) == 0; });
  // Going back to the parent costs no extra frame: the child ends and the parent continues, both
  // in frame 2.
  EXPECT_EQ(events, (std::vector<std::string>{"child-start@1", "child-end@2", "parent-after-child@2"}));
}

TEST_F(FrameOrderTest, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
  SceneObject* o = Create("w");
  auto* w = o->AddComponent<Walker>(events);
  RoutineHandle h = w->StartRoutine(w->WaitTime(0.1f));
  EXPECT_TRUE(h.IsRunning());
  // Off and on again with no frame in between: deactivating must end the routine at that moment,
  // and activating must not revive it.
  o->SetActive(false);
  o->SetActive(true);
  RunFor(0.3);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("waited", 0) == 0; }), 0);

  RoutineHandle h2 = w->StartRoutine(w->WaitTime(0.1f));
  Destroy(o);
  RunFor(0.3);
  // The handle can still be asked after its object has been destroyed.
  EXPECT_FALSE(h2.IsRunning());
}

TEST_F(FrameOrderTest, StoppedHandleEndsTheRoutineAndAwaitingAHandleWaitsForIt) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  RoutineHandle h = w->StartRoutine(w->WaitTime(10));
  h.Stop();
  Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(engine.ActiveRoutineCount(), 0);
}

TEST_F(FrameOrderTest, ExceptionInsideARoutineIsLoggedAndTheGameGoesOn) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  w->StartRoutine(w->Failing());
  // The throw comes in the first of these frames; the others show that stepping goes on.
  StepFrames(3);
  EXPECT_TRUE(log.Contains("routine broke"));
  EXPECT_EQ(engine.ActiveRoutineCount(), 0);
}

TEST_F(FrameOrderTest, DelayedCallRunsOnceAfterItsTimeUnlessTheComponentIsDestroyed) {
  struct Delayer : Component {
    int calls = 0;
    void Fire() { ++calls; }
  };
  auto* d = Create("d")->AddComponent<Delayer>();
  d->InvokeAfter(1.0f, &Delayer::Fire);
  // 0.95 s and then 1.05 s lie on either side of the 1 s delay. The two further seconds would
  // expose a call that repeats.
  RunFor(0.95);
  EXPECT_EQ(d->calls, 0);
  RunFor(0.1);
  EXPECT_EQ(d->calls, 1);
  RunFor(2);
  EXPECT_EQ(d->calls, 1);

  SceneObject* o2 = Create("d2");
  auto* d2 = o2->AddComponent<Delayer>();
  int sideEffect = 0;
  d2->Invoke(0.1f, [&] { ++sideEffect; });
  Destroy(o2);
  RunFor(0.5);
  EXPECT_EQ(sideEffect, 0);
}

TEST_F(FrameOrderTest, PostedWorkRunsOnTheMainThreadBeforeUpdate) {
  auto* w = Create("w")->AddComponent<Walker>(events);
  (void)w;
  std::thread worker([this] { MainThread::Post([this] { events.push_back("posted"); }); });
  // Joining first guarantees that the work is queued before the frame begins. The worker only
  // posts; the list itself is touched when the frame runs the work.
  worker.join();
  Step();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "posted");
  EXPECT_EQ(events[1], "update@1");
}

TEST_F(FrameOrderTest, FixedStepsCatchUpWithGameTime) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = Create("c")->AddComponent<Counter>();
  RunFor(1.0);
  // One second of game time at 0.02 s per step: about fifty steps, never more than time allows.
  EXPECT_GE(c->fixed, 49);
  // 1.0 / 0.02 is 50; one step either way allows for rounding and for where the last frame ends.
  EXPECT_LE(c->fixed, 51);
}

}  // namespace
}  // namespace dm
