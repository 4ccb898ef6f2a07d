// Everything the command line can say about one run of the game.
#pragma once

#include <optional>
#include <string>

namespace dm {

struct LaunchOptions {
  bool headless = false;
  std::optional<double> seconds;   // headless: stop after this much game time
  std::optional<long> frames;      // headless: stop after this many frames
  float fps = 60;
  std::string logFile;
  std::optional<std::string> dataDir;
  std::string settingsFile;
  int width = 540;
  int height = 960;
  std::string scriptFile;
  std::string screenshotFile;
  std::optional<unsigned> seed;
  std::string lang;
  bool offline = false;
  std::string scene;               // first scene (default: the loading scene)
};

// "540x960" -> 540, 960. False for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace dm
