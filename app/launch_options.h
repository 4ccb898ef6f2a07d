// Everything the command line can say about one run of the game, and the checks of its values.
#pragma once

#include <optional>
#include <string>

namespace dm {

// The few exit statuses of the executable (also listed in --help and the README).
enum ExitStatus : int {
  kExitOk = 0,
  kExitFailed = 1,       // the game or tool could not do its job (data directory, window, output file)
  kExitBadUsage = 2,     // the command line is wrong: unknown option, bad value, missing folder
  kExitScriptFailed = 3  // the script could not be read, or one of its actions could not be carried out
};

// Limits of the numeric options; every number from the command line is finite and within them.
inline constexpr double kMinFps = 1, kMaxFps = 1000;
inline constexpr double kMaxSeconds = 86400;  // a day of game time
inline constexpr long kMaxFrames = 100'000'000;
inline constexpr int kMinSide = 64, kMaxSide = 8192;
inline constexpr int kMaxAutoplayLevels = 100'000;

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
  std::string fromNotification;    // channel of the reminder this start stands for opening (empty: none)
  std::optional<int> autoplayLevels;  // headless: the built-in player solves this many levels, then the run ends
  std::string recordFile;          // write the session's input here as a script that replays it
};

// "540x960" -> 540, 960. False for anything else, or a side outside kMinSide..kMaxSide.
bool ParseSize(const std::string& text, int& width, int& height);

// Empty when `text` is a decimal number, finite, above `min` (or equal to it when `minIncluded`) and
// at most `max`; else a message saying what is wrong, for the option's error line.
std::string CheckNumber(const std::string& text, double min, bool minIncluded, double max);
// The same for whole numbers from `min` to `max`.
std::string CheckWholeNumber(const std::string& text, long long min, long long max);
// Empty when `text` is not empty; else a message saying a name is needed.
std::string CheckNotEmpty(const std::string& text);
// Empty when the folder a file is to be written into exists; else a message naming the folder.
std::string CheckOutputFolder(const std::string& file);

}  // namespace dm
