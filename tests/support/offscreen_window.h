// A fixture for tests of the real window backend on SDL's offscreen video driver (no display needed).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/backend/sdl_window_backend.h"

namespace dm::test {

class OffscreenWindowTest : public ::testing::Test {
 protected:
  static std::unique_ptr<SdlWindowBackend> Open(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions options;
    options.width = width;
    options.height = height;
    return SdlWindowBackend::Create(options);
  }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

}  // namespace dm::test
