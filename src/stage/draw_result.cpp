// Text form of a stroke's measurements, as it appears in the log.
#include "stage/draw_result.h"

#include <charconv>
#include <cmath>

namespace dm {

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string DrawResult::ToString() const {
  return "DrawResult instance: { TotalCount: " + std::to_string(TotalCount) +
         ", CorrectCount: " + std::to_string(CorrectCount) + ", Distance: " + FloatText(Distance) +
         ", RectWidth: " + FloatText(RectWidth) + ", RectHeight: " + FloatText(RectHeight) + " }";
}

}  // namespace dm
