// Answers about the device that change how the game presents itself.
#pragma once

namespace dm {

class GlobalConfig {
 public:
  // True exactly when the device's system language is Japanese (--lang ja stands for it).
  static bool IsLocaleJP();
};

}  // namespace dm
