// Parsing JSON that comes from outside (settings files, remote payloads): depth bounded, and a number
// too large for a double spoils only the entry that holds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dm {

enum class JsonInputError { None, NotJson, TooDeep };

struct JsonInput {
  nlohmann::json value;  // null unless error is None
  JsonInputError error = JsonInputError::None;
  // Top-level object keys whose values held a number beyond the range of a double. Those numbers read
  // as null in value, so the caller can skip the entry and name it in a warning.
  std::vector<std::string> outOfRangeKeys;
};

// Nesting deeper than this is refused before anything is built: deep trees overflow the stack in the
// recursive copies, merges and dumps that follow parsing.
inline constexpr int kMaxJsonInputDepth = 64;

JsonInput ParseJsonInput(std::string_view text, int maxDepth = kMaxJsonInputDepth);

}  // namespace dm
