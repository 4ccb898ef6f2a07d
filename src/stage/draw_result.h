// The measurements of one finished stroke, as the line drawer publishes them.
#pragma once

#include <string>

namespace dm {

struct DrawResult {
  int TotalCount = 0;    // points sampled in the stroke
  int CorrectCount = 0;  // sampling events at which the pointer was over the correct area
  float Distance = 0;    // length of the stroke in world units
  float RectWidth = 0;   // bounding-box width in world units
  float RectHeight = 0;  // bounding-box height in world units

  float CorrectRate() const { return static_cast<float>(CorrectCount) / static_cast<float>(TotalCount); }
  std::string ToString() const;
};

// Shortest text that reads back as the same float ("0", "12.5", "1E+07" style is not used).
std::string FloatText(float value);

}  // namespace dm
