// Parsing of headless scripts, and what a script file may be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/script/headless_script.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

// Feeds script text to Parse and small files to Load, then checks the two lists that come back:
// steps and errors. Parse works line by line, so a bad line adds an error while the good lines
// around it still become steps. Load checks what kind of file it has and how large it is, and a
// refused file gives one error and no steps. Here the lines are out of time order on purpose, so a
// step's index shows the sorting and its line field shows where it stood in the text.
TEST(HeadlessScriptTest, ParsesEveryActionAndSortsByTime) {
  const auto script = HeadlessScript::Parse(
      "{\"at\":4,\"tap\":\"BtnNext\"}\n"
      "\n"
      "{\"at\":1.5,\"stroke\":\"answer\"}\n"
      "{\"at\":2,\"stroke\":[[0.1,0.2],[0.3,0.4]]}\n"
      "{\"at\":3,\"tap_text\":\"Day 3\"}\n"
      "{\"at\":5,\"pause\":true}\n"
      "{\"at\":6,\"screenshot\":\"a.png\"}\n"
      "{\"at\":6,\"dump\":\"a.json\"}\n"
      "{\"at\":6.5,\"tap_at\":[0.25,0.75]}\n"
      "{\"at\":7,\"quit\":true}\n");
  // The message after << is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(script.errors.empty()) << script.errors.front();
  ASSERT_EQ(script.steps.size(), 9u);
  // Sorted by time, the tap at 6.5 seconds comes after the two steps at 6 and before the quit at
  // 7, which gives index 7. Both coordinates are exact in a float, so plain equality will do.
  EXPECT_EQ(std::get<ScriptTapAt>(script.steps[7].action).point.x, 0.25f);
  EXPECT_EQ(std::get<ScriptTapAt>(script.steps[7].action).point.y, 0.75f);
  EXPECT_TRUE(std::get<ScriptStroke>(script.steps[0].action).answer);
  EXPECT_EQ(std::get<ScriptStroke>(script.steps[1].action).points.size(), 2u);
  EXPECT_EQ(std::get<ScriptTapText>(script.steps[2].action).text, "Day 3");
  EXPECT_EQ(std::get<ScriptTap>(script.steps[3].action).name, "BtnNext");
  EXPECT_TRUE(std::holds_alternative<ScriptScreenshot>(script.steps[5].action));
  EXPECT_TRUE(std::holds_alternative<ScriptDump>(script.steps[6].action)) << "equal times keep file order";
  // The tap at 4 seconds is the fourth step but the first line of the text: sorting leaves the
  // line number alone, so messages can still point into the file.
  EXPECT_EQ(script.steps[3].line, 1);
}

TEST(HeadlessScriptTest, ReportsEachBadLineWithItsNumber) {
  struct Case {
    const char* line;
    const char* fragment;
  };
  // Each fragment is only the part of the message that tells one fault from another, so the rest
  // of the wording may change. The huge coordinates must be caught by the range check, before
  // narrowing to float can turn them into something else.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"{\"tap\":\"X\"}", "\"at\""},
      {"{\"at\":-1,\"tap\":\"X\"}", "\"at\""},
      {"{\"at\":1,\"jump\":true}", "no known action"},
      {"{\"at\":1,\"stroke\":[[2,0.5]]}", "0..1"},
      {"{\"at\":1,\"stroke\":[[0.5,0.5],[1e300,0.5]]}", "0..1"},  // beyond float's range
      {"{\"at\":1,\"stroke\":[[0.5,-1e300]]}", "0..1"},
      {"{\"at\":1,\"stroke\":[[0.5,18446744073709551615]]}", "0..1"},
      {"{\"at\":1,\"stroke\":\"wiggle\"}", "stroke must be"},
      {"{\"at\":1,\"stroke\":[[0.5]]}", "pairs"},
      {"{\"at\":1,\"tap_at\":[0.5,1.5]}", "tap_at must lie in 0..1"},
      {"{\"at\":1,\"tap_at\":\"middle\"}", "tap_at must be [x, y]"},
      {"{\"at\":1,\"tap_at\":[0.5]}", "tap_at must be [x, y]"},
      {"{\"at\":1,\"quit\":false}", "quit must be true"},
      {"{\"at\":1,\"quit\":\"yes\"}", "quit must be true"},
      {"{\"at\":1,\"tap\":\"BtnNext\",\"quit\":true}", "more than one action"},
      {"{\"at\":1,\"stroke\":\"answer\",\"screenshot\":\"a.png\"}", "more than one action"},
  };
  for (const Case& c : cases) {
    const auto script = HeadlessScript::Parse(std::string("{\"at\":0,\"quit\":true}\n") + c.line + "\n");
    ASSERT_EQ(script.errors.size(), 1u) << c.line;
    EXPECT_NE(script.errors[0].find("line 2"), std::string::npos) << script.errors[0];
    EXPECT_NE(script.errors[0].find(c.fragment), std::string::npos) << script.errors[0];
    EXPECT_EQ(script.steps.size(), 1u);
  }
}

TEST(HeadlessScriptTest, TimesBeyondTheLongestRunAreErrors) {
  struct Case {
    const char* at;
    const char* error;  // nullptr: accepted
  };
  // The limit itself is allowed: 600 passes and 600.01 does not.
  const Case cases[] = {
      {"0", nullptr},
      {"599.99", nullptr},
      {"600", nullptr},
      {"600.01", "\"at\" is beyond the longest run of 600 seconds"},
      {"1e308", "\"at\" is beyond the longest run of 600 seconds"},
      {"1e400", "not valid JSON"},  // beyond a double: the parser refuses the line
      {"-0.5", "needs a non-negative number \"at\""},
      {"\"5\"", "needs a non-negative number \"at\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    // The time is pasted in as raw text, so 1e400 reaches the parser unrounded and the quoted 5
    // stays a JSON string.
    const auto script = HeadlessScript::Parse(std::string("{\"at\":") + c.at + ",\"quit\":true}\n");
    EXPECT_EQ(script.steps.size(), c.error ? 0u : 1u);
    ASSERT_EQ(script.errors.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_NE(script.errors[0].find(c.error), std::string::npos) << script.errors[0];
    }
  }
}

// Load refuses anything but a regular file of bounded size, with a message saying which it is,
// and never blocks (a FIFO without a writer) or reads without end (/dev/zero).
TEST(HeadlessScriptTest, LoadTakesOnlyBoundedRegularFiles) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The temporary stream closes at the end of the statement, so the content is on disk before Load
  // opens the file.
  std::ofstream(dir / "ok.jsonl") << "{\"at\":1,\"quit\":true}\n";
  // Blank lines are skipped by the parser, so only the size can refuse these two.
  std::ofstream(dir / "at_cap.jsonl") << std::string(HeadlessScript::kMaxFileBytes, '\n');
  // One byte more than the file above, so the pair pins the limit from both sides: exactly
  // kMaxFileBytes loads, one more is refused.
  std::ofstream(dir / "over_cap.jsonl") << std::string(HeadlessScript::kMaxFileBytes + 1, '\n');
  std::filesystem::create_symlink(dir / "ok.jsonl", dir / "link.jsonl");
  struct Case {
    std::string path;
    const char* error;  // nullptr: loads
  };
  const Case cases[] = {
      {(dir / "ok.jsonl").string(), nullptr},
      {(dir / "at_cap.jsonl").string(), nullptr},
      {(dir / "link.jsonl").string(), nullptr},  // a link the user names on the command line is followed
      {(dir / "over_cap.jsonl").string(), "larger than 1 MiB"},
      {(dir / "folder").string(), "is a directory"},
      {(dir / "fifo").string(), "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"/dev/null", "is not a regular file"},
      {(dir / "absent.jsonl").string(), "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto script = HeadlessScript::Load(c.path);
    if (!c.error) {
      EXPECT_TRUE(script.errors.empty()) << script.errors.front();
      continue;
    }
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_NE(script.errors[0].find(c.error), std::string::npos) << script.errors[0];
    EXPECT_NE(script.errors[0].find(c.path), std::string::npos) << "names the file: " << script.errors[0];
    EXPECT_TRUE(script.steps.empty());
  }
}

}  // namespace
}  // namespace dm
