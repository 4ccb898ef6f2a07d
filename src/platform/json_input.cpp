// A pre-scan that bounds nesting and neutralises out-of-range numbers, then the ordinary parser.
#include "platform/json_input.h"

#include <charconv>
#include <set>
#include <system_error>

namespace dm {
namespace {

// Gathers a run without checking its grammar: 1-2 is one token, copied on for the parser to judge.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// from_chars says "out of range" for both 1e400 and 1e-400; only the first is a problem (the parser
// reads the second as 0). The decimal position of the first significant digit tells them apart.
bool Overflows(std::string_view token) {
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc::result_out_of_range) return false;
  std::size_t i = (!token.empty() && token[0] == '-') ? 1 : 0;
  // 123 gives 3 and 0.001 gives -2. Adding the exponent places the whole number: 1e400 gives 401,
  // too large, and 1e-400 gives -399, merely tiny.
  long long position = 0;  // power of ten of the first significant digit, plus one
  bool significant = false, pastPoint = false;
  for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
    const char c = token[i];
    if (c == '.') {
      pastPoint = true;
    } else if (!significant && c == '0') {
      if (pastPoint) --position;
    } else if (!significant) {
      significant = true;
      if (!pastPoint) ++position;
    } else if (!pastPoint) {
      ++position;
    }
  }
  long long exponent = 0;
  if (i < token.size()) {
    std::string_view digits = token.substr(i + 1);
    // from_chars does not accept a leading plus.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    auto [p, e] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    // The exponent itself does not fit, so its sign alone decides.
    if (e == std::errc::result_out_of_range) return !digits.empty() && digits[0] != '-';
  }
  return significant && position + exponent > 0;
}

}  // namespace

// Copies the text into cleaned while tracking open brackets, writes null for each number that
// overflows, then parses the copy. Nesting beyond maxDepth returns before the parser runs: with a
// limit of 1, the second bracket of [[ is already too deep.
JsonInput ParseJsonInput(std::string_view text, int maxDepth) {
  JsonInput result;
  struct Frame {
    bool object;
    bool expectKey;
  };
  std::vector<Frame> stack;
  std::string cleaned;
  cleaned.reserve(text.size());
  std::string_view topKey;  // raw token, quotes and escapes included
  std::set<std::string> outOfRange;

  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Strings are copied whole, so brackets and digits inside them are not taken for structure or
    // numbers.
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      // An unclosed string or a trailing backslash can carry j past the end, so it is held to the
      // text size.
      j = std::min(j + 1, text.size());
      const std::string_view token = text.substr(i, j - i);
      // Only keys of the outermost object are remembered, and the last one stays while its value
      // is scanned. In {"a":{"b":[1e400]}} the key reported is therefore a.
      if (stack.size() == 1 && stack.back().object && stack.back().expectKey) topKey = token;
      cleaned.append(token);
      i = j;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t j = i;
      while (j < text.size() && IsNumberChar(text[j])) ++j;
      const std::string_view token = text.substr(i, j - i);
      if (Overflows(token)) {
        cleaned.append("null");
        if (!stack.empty() && stack.front().object && !topKey.empty()) {
          // Parsing the raw token resolves its escapes, so the key is reported as the parsed value
          // spells it.
          const nlohmann::json key = nlohmann::json::parse(topKey, nullptr, /*allow_exceptions=*/false);
          if (key.is_string()) outOfRange.insert(key.get<std::string>());
        }
      } else {
        cleaned.append(token);
      }
      i = j;
      continue;
    }
    if (c == '{' || c == '[') {
      stack.push_back(Frame{c == '{', c == '{'});
      if (static_cast<int>(stack.size()) > maxDepth) {
        result.error = JsonInputError::TooDeep;
        return result;
      }
    } else if (c == '}' || c == ']') {
      // A stray closing bracket is still copied, leaving the parser to reject it.
      if (!stack.empty()) stack.pop_back();
    } else if (c == ',' && !stack.empty() && stack.back().object) {
      stack.back().expectKey = true;
    } else if (c == ':' && !stack.empty() && stack.back().object) {
      stack.back().expectKey = false;
    }
    cleaned.push_back(c);
    ++i;
  }

  result.value = nlohmann::json::parse(cleaned, nullptr, /*allow_exceptions=*/false);
  if (result.value.is_discarded()) {
    // Callers get a plain null instead of the parser's discarded marker.
    result.value = nullptr;
    result.error = JsonInputError::NotJson;
    return result;
  }
  // Coming from a set, the keys are sorted and each appears once, however many of its numbers were
  // replaced.
  result.outOfRangeKeys.assign(outOfRange.begin(), outOfRange.end());
  return result;
}

}  // namespace dm
