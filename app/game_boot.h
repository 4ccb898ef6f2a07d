// Start-up that every mode of the executable shares: data directory, log sinks, store, settings, services.
#pragma once

#include <filesystem>
#include <memory>

#include "launch_options.h"
#include "platform/log.h"

namespace dm {

class GameBoot {
 public:
  // Returns false (after an error line) when the data directory cannot be made.
  bool Start(const LaunchOptions& options);
  ~GameBoot();

  const std::filesystem::path& DataDir() const { return _dataDir; }
  static std::filesystem::path AssetDir();

 private:
  std::filesystem::path _dataDir;
  std::shared_ptr<LogSink> _stderr;
  std::shared_ptr<LogSink> _file;
};

}  // namespace dm
