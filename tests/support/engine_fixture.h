// A headless engine at a fixed 60 frames per second, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "support/fresh_process.h"

namespace dm::test {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() { engine.SetFixedFrameRate(60); }

  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine.Step(1.0f / 60.0f);
  }
  void Step() { StepFrames(1); }
  // Steps until `seconds` of game time have passed since now.
  void RunFor(double seconds) {
    const double until = engine.Time() + seconds;
    while (engine.Time() + 1e-9 < until) Step();
  }
  SceneObject* Create(const std::string& name, SceneObject* parent = nullptr) {
    return engine.CreateObject(name, parent);
  }

  FreshProcess fresh;
  ScopedLogCapture log;
  Engine engine;
};

}  // namespace dm::test
