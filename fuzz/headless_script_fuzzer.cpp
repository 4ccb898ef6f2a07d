// Headless scripts: any text parses to steps and errors, never a crash, and the steps come out
// sorted by time within the longest run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script/headless_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const dm::HeadlessScript script = dm::HeadlessScript::Parse(std::string(reinterpret_cast<const char*>(data), size));
  double previous = 0;
  for (const dm::ScriptStep& step : script.steps) {
    if (step.at < previous || step.at > dm::HeadlessScript::kLongestRunSeconds) __builtin_trap();
    previous = step.at;
    (void)dm::Describe(step.action);
  }
  return 0;
}
