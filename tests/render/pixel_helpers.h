// Small helpers shared by the renderer tests: colour matchers and test pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/render/framebuffer.h"
#include "platform/render/geometry.h"

namespace dm::test {

// 8-bit rounding and anti-aliasing make exact float compares meaningless.
inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected, float tol = 2.5f / 255) {
  if (actual.Near(expected, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                       << actual.a << ") expected (" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ", " << expected.a << ")";
}

// Pixel at screen coordinates (y up), the space the render context draws in.
inline Color At(const Framebuffer& fb, int x, int y) { return fb.ReadPixelScreen(x, y); }

// A 100×100 SVG: left half red, right half blue, a green square in the top-left corner.
inline std::string TestSvg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="50" height="100" fill="#ff0000"/>
  <rect x="50" y="0" width="50" height="100" fill="#0000ff"/>
  <rect x="0" y="0" width="20" height="20" fill="#00ff00"/>
</svg>)";
}

void WriteFile(const std::string& path, const std::string& content);

}  // namespace dm::test
