// The script runner: a run ends only after what its last action set off, and files it cannot write
// fail the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/routine.h"
#include "platform/script/script_runner.h"
#include "platform/ui/event_data.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Like the line drawer and a button's handlers: what a release or a click sets off happens some
// frames later.
class LateEffect : public Component, public IPointerUpHandler, public IPointerClickHandler {
 public:
  int delayFrames = 1;
  bool released = false;
  bool clicked = false;
  bool effectDone = false;

  void OnPointerUp(PointerEventData&) override {
    released = true;
    StartRoutine(Later());
  }
  void OnPointerClick(PointerEventData&) override { clicked = true; }

 private:
  Routine Later() {
    for (int i = 0; i < delayFrames; ++i) co_await NextFrame{};
    effectDone = true;
  }
};

class ScriptRunnerTest : public UiFixture {
 protected:
  ScriptRunnerTest() {
    Canvas* canvas = MakeCanvas();
    // Larger than the screen whatever the canvas scale, so every stroke point lands on it.
    SceneObject* pad = MakeTarget(&canvas->Owner(), "Pad", {4 * kWidth, 4 * kHeight});
    effect = pad->AddComponent<LateEffect>();
  }

  // Frames the way the headless run does, until the runner says the run may end (or a bound).
  void RunUntilFinished(ScriptRunner& runner) {
    for (int frame = 0; frame < 600 && !runner.Finished(); ++frame) {
      runner.BeforeFrame();
      Step();
      runner.AfterFrame(ui.Renderer().Target());
    }
    ASSERT_TRUE(runner.Finished()) << "the script never finished";
  }

  LateEffect* effect = nullptr;
};

TEST_F(ScriptRunnerTest, RunEndsOnlyAfterTheLastActionsEffects) {
  struct Case {
    const char* script;
    int delayFrames;
  };
  const Case cases[] = {
      {"{\"at\":0.1,\"stroke\":[[0.2,0.2],[0.5,0.5],[0.8,0.6]]}", 1},  // judged the frame after release
      {"{\"at\":0.1,\"stroke\":[[0.5,0.5]]}", 1},
      {"{\"at\":0.1,\"tap\":\"Pad\"}", 1},
      {"{\"at\":0.1,\"tap\":\"Pad\"}", 3},  // a handler that takes a few frames more
      {"{\"at\":0,\"pause\":true}\n{\"at\":0.2,\"stroke\":[[0.1,0.9],[0.9,0.1]]}", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    effect->released = effect->clicked = effect->effectDone = false;
    effect->delayFrames = c.delayFrames;
    HeadlessScript script = HeadlessScript::Parse(c.script);
    ASSERT_TRUE(script.errors.empty()) << script.errors.front();
    ScriptRunner runner(engine, Events(), std::move(script), 60);
    RunUntilFinished(runner);
    EXPECT_TRUE(effect->released) << "the action reached the real event system";
    EXPECT_TRUE(effect->effectDone) << "the run ended before the action's effect";
    EXPECT_FALSE(runner.Failed());
    EXPECT_EQ(runner.ExitCode(), 0);
  }
}

TEST_F(ScriptRunnerTest, TapIsAClickOnTheNamedObject) {
  ScriptRunner runner(engine, Events(), HeadlessScript::Parse("{\"at\":0,\"tap\":\"Pad\"}"), 60);
  RunUntilFinished(runner);
  EXPECT_TRUE(effect->clicked);
}

TEST_F(ScriptRunnerTest, OutputThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  struct Case {
    const char* action;
    std::string file;
    bool written;
  };
  const Case cases[] = {
      {"screenshot", (dir / "shot.png").string(), true},
      {"dump", (dir / "tree.json").string(), true},
      {"screenshot", (dir / "missing" / "shot.png").string(), false},
      {"dump", (dir / "missing" / "tree.json").string(), false},
      {"screenshot", dir.Str(), false},  // a folder, not a file
      {"dump", dir.Str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.file);
    log.Sink().Clear();
    const std::string line = std::string("{\"at\":0,\"") + c.action + "\":\"" + c.file + "\"}\n";
    ScriptRunner runner(engine, Events(), HeadlessScript::Parse(line + "{\"at\":0.2,\"tap\":\"Pad\"}\n"), 60);
    RunUntilFinished(runner);
    EXPECT_EQ(runner.Failed(), !c.written);
    EXPECT_EQ(runner.ExitCode(), c.written ? 0 : ScriptRunner::kActionFailedExitCode);
    if (c.written) {
      EXPECT_TRUE(std::filesystem::is_regular_file(c.file));
      continue;
    }
    EXPECT_TRUE(log.Contains("script line 1 (" + std::string(c.action) + " " + c.file + ") failed")) << c.file;
    if (c.file.find("missing") != std::string::npos) {
      EXPECT_TRUE(log.Contains("the folder " + (dir / "missing").string() + " does not exist"));
    }
  }
}

}  // namespace
}  // namespace dm::test
