// Parsing of headless scripts.
#include <gtest/gtest.h>

#include "platform/script/headless_script.h"

namespace dm {
namespace {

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
      "{\"at\":7,\"quit\":true}\n");
  ASSERT_TRUE(script.errors.empty()) << script.errors.front();
  ASSERT_EQ(script.steps.size(), 8u);
  EXPECT_TRUE(std::get<ScriptStroke>(script.steps[0].action).answer);
  EXPECT_EQ(std::get<ScriptStroke>(script.steps[1].action).points.size(), 2u);
  EXPECT_EQ(std::get<ScriptTapText>(script.steps[2].action).text, "Day 3");
  EXPECT_EQ(std::get<ScriptTap>(script.steps[3].action).name, "BtnNext");
  EXPECT_TRUE(std::holds_alternative<ScriptScreenshot>(script.steps[5].action));
  EXPECT_TRUE(std::holds_alternative<ScriptDump>(script.steps[6].action)) << "equal times keep file order";
  EXPECT_EQ(script.steps[3].line, 1);
}

TEST(HeadlessScriptTest, ReportsEachBadLineWithItsNumber) {
  struct Case {
    const char* line;
    const char* fragment;
  };
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"{\"tap\":\"X\"}", "\"at\""},
      {"{\"at\":-1,\"tap\":\"X\"}", "\"at\""},
      {"{\"at\":1,\"jump\":true}", "no known action"},
      {"{\"at\":1,\"stroke\":[[2,0.5]]}", "0..1"},
      {"{\"at\":1,\"stroke\":\"wiggle\"}", "stroke must be"},
      {"{\"at\":1,\"stroke\":[[0.5]]}", "pairs"},
  };
  for (const Case& c : cases) {
    const auto script = HeadlessScript::Parse(std::string("{\"at\":0,\"quit\":true}\n") + c.line + "\n");
    ASSERT_EQ(script.errors.size(), 1u) << c.line;
    EXPECT_NE(script.errors[0].find("line 2"), std::string::npos) << script.errors[0];
    EXPECT_NE(script.errors[0].find(c.fragment), std::string::npos) << script.errors[0];
    EXPECT_EQ(script.steps.size(), 1u);
  }
}

TEST(HeadlessScriptTest, MissingFileIsAnError) {
  const auto script = HeadlessScript::Load("/nonexistent/script.jsonl");
  ASSERT_EQ(script.errors.size(), 1u);
  EXPECT_TRUE(script.steps.empty());
}

}  // namespace
}  // namespace dm
