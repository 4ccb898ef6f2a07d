// Start-up that every mode of the executable shares: data directory, log sinks, store, settings, services.
#pragma once

#include <filesystem>
#include <memory>

#include "launch_options.h"
#include "platform/log.h"
#include "platform/services/instance_lock.h"
#include "platform/services/sqlite_store.h"

namespace dm {

class GameBoot {
 public:
  // Returns false (after an error line) when the data directory cannot be made or another game
  // already runs on it. Only the game run starts here: the tools do not take the directory's lock.
  bool Start(const LaunchOptions& options);
  ~GameBoot();

  const std::filesystem::path& DataDir() const { return _dataDir; }
  static std::filesystem::path AssetDir();

 private:
  std::filesystem::path _dataDir;
  InstanceLock _lock;
  std::shared_ptr<SqliteStore> _store;
  std::shared_ptr<LogSink> _stderr;
  std::shared_ptr<LogSink> _file;
};

}  // namespace dm
