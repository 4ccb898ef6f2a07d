// Start-up time: from the process's first moments to the first rendered frame of the stage screen,
// logged once as "GameScene: first frame rendered after 412 ms".
#pragma once

#include <chrono>

namespace dm {

class Engine;

class StartupTimer {
 public:
  // Call after each rendered frame; logs the line the first time the stage screen is the active scene.
  void AfterFrame(const Engine& engine);

  // When the executable's static data was set up: the earliest moment the process can measure itself.
  static std::chrono::steady_clock::time_point ProcessStart();

 private:
  bool _reported = false;
};

}  // namespace dm
