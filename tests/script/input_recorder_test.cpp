// The session recorder: what it writes parses back as a script of the same taps, strokes and pauses.
#include "platform/script/input_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/script/headless_script.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using Phase = EventSystem::PointerPhase;
// Width and height differ, so a swap of the two axes would show in the results: {50, 25} becomes
// 0.25 across and 0.75 down.
constexpr Vector2 kScreen{200, 100};

// Checks the recorder by a round trip: a test plays pointer and pause events into it, and the file
// it leaves goes through HeadlessScript::Parse. Time is the now field, which a test sets before
// each event. The recorder must be gone before the file is read, because its last lines are
// written when it is destroyed.
class InputRecorderTest : public ::testing::Test {
 protected:
  // Records what `play` does, then parses the file the recorder left.
  template <class Play>
  HeadlessScript Record(Play play) {
    const std::string path = (dir.Path() / "session.jsonl").string();
    {
      // The clock reads now at each call, so an assignment inside play takes effect at the next
      // event. The enclosing block ends the recorder's life before the file is opened below.
      InputRecorder recorder(path, [this] { return now; });
      EXPECT_TRUE(recorder.IsOpen());
      play(recorder);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Kept in a field so a failing assertion can print the recorded text.
    written = text.str();
    return HeadlessScript::Parse(written);
  }

  test::TempDir dir;
  double now = 0;
  std::string written;
};

TEST_F(InputRecorderTest, TapsStrokesAndPausesComeBackAsTheirScriptActions) {
  const HeadlessScript script = Record([this](InputRecorder& r) {
    now = 1.0;
    r.Pointer(Phase::Down, {50, 25}, kScreen);  // lower-left origin: 25 px up is 0.75 down
    r.Pointer(Phase::Up, {50, 25}, kScreen);
    now = 2.0;
    // With y flipped, the top left corner {0, 100} becomes (0, 0), the middle {100, 50} becomes
    // (0.5, 0.5) and the bottom right {200, 0} becomes (1, 1).
    r.Pointer(Phase::Down, {0, 100}, kScreen);
    now = 2.5;
    r.Pointer(Phase::Move, {100, 50}, kScreen);
    now = 3.0;
    r.Pointer(Phase::Up, {200, 0}, kScreen);
    now = 4.25;
    r.Pause(true);
    // No event follows, so only the quit line written at the end can carry this time.
    now = 5.0;
  });
  ASSERT_TRUE(script.errors.empty()) << script.errors.front() << "\n" << written;
  ASSERT_EQ(script.steps.size(), 4u) << written;

  EXPECT_DOUBLE_EQ(script.steps[0].at, 1.0);
  const auto& tap = std::get<ScriptTapAt>(script.steps[0].action);
  EXPECT_FLOAT_EQ(tap.point.x, 0.25f);
  EXPECT_FLOAT_EQ(tap.point.y, 0.75f);

  EXPECT_DOUBLE_EQ(script.steps[1].at, 2.0) << "a stroke is timed at its press";
  const auto& stroke = std::get<ScriptStroke>(script.steps[1].action);
  ASSERT_EQ(stroke.points.size(), 3u);
  EXPECT_FLOAT_EQ(stroke.points[0].x, 0.0f);
  EXPECT_FLOAT_EQ(stroke.points[0].y, 0.0f);
  EXPECT_FLOAT_EQ(stroke.points[1].x, 0.5f);
  EXPECT_FLOAT_EQ(stroke.points[1].y, 0.5f);
  EXPECT_FLOAT_EQ(stroke.points[2].x, 1.0f);
  EXPECT_FLOAT_EQ(stroke.points[2].y, 1.0f);

  EXPECT_TRUE(std::get<ScriptPause>(script.steps[2].action).paused);
  EXPECT_DOUBLE_EQ(script.steps[2].at, 4.25);
  EXPECT_TRUE(std::holds_alternative<ScriptQuit>(script.steps[3].action)) << "the session's end";
  EXPECT_DOUBLE_EQ(script.steps[3].at, 5.0);
}

// The first test's tap had press and release at the same time; here they are half a second apart.
// A release where the press was adds no second point, unlike the release at a new place that ended
// the three-point stroke above.
TEST_F(InputRecorderTest, PressAndReleaseInDifferentFramesIsAOnePointStrokeNotATap) {
  const HeadlessScript script = Record([this](InputRecorder& r) {
    now = 1.0;
    r.Pointer(Phase::Down, {100, 50}, kScreen);
    now = 1.5;
    r.Pointer(Phase::Up, {100, 50}, kScreen);
  });
  // The stroke and the closing quit.
  ASSERT_EQ(script.steps.size(), 2u) << written;
  EXPECT_EQ(std::get<ScriptStroke>(script.steps[0].action).points.size(), 1u);
}

TEST_F(InputRecorderTest, AStrokeHeldAtTheEndIsWrittenAndOutsidePointsAreClamped) {
  const HeadlessScript script = Record([this](InputRecorder& r) {
    r.Pointer(Phase::Up, {10, 10}, kScreen);  // a release without a press is nothing
    now = 1.0;
    // Unclamped, this point would be (-0.2, -2) and the next (2.5, 1.2). Parse refuses coordinates
    // outside 0..1, so without clamping the recording could not be played back.
    r.Pointer(Phase::Down, {-40, 300}, kScreen);  // over the letterbox bars
    now = 1.1;
    r.Pointer(Phase::Move, {500, -20}, kScreen);
    now = 2.0;
  });
  ASSERT_TRUE(script.errors.empty()) << script.errors.front() << "\n" << written;
  ASSERT_EQ(script.steps.size(), 2u) << written;
  const auto& stroke = std::get<ScriptStroke>(script.steps[0].action);
  // No release ever came: the press and the one move are written out when the recorder is
  // destroyed, ahead of the quit.
  ASSERT_EQ(stroke.points.size(), 2u);
  EXPECT_FLOAT_EQ(stroke.points[0].x, 0.0f);
  EXPECT_FLOAT_EQ(stroke.points[0].y, 0.0f);
  EXPECT_FLOAT_EQ(stroke.points[1].x, 1.0f);
  EXPECT_FLOAT_EQ(stroke.points[1].y, 1.0f);
  EXPECT_TRUE(std::holds_alternative<ScriptQuit>(script.steps[1].action));
}

}  // namespace
}  // namespace dm
