// Shared start-up of the game and its tools.
#include "game_boot.h"

#include <cstdlib>
#include <string_view>

#include "asset_location.h"
#include "platform/data_dir.h"
#include "platform/services/instance_lock.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/services/sqlite_store.h"
#include "platform/settings.h"

namespace dm {

std::filesystem::path GameBoot::AssetDir() { return LocateAssetDir(); }

bool GameBoot::Start(const LaunchOptions& options) {
  _stderr = std::make_shared<StderrSink>();
  Log::AddSink(_stderr);
  if (!options.logFile.empty()) {
    auto file = std::make_shared<FileSink>(options.logFile);
    if (file->IsOpen()) {
      _file = file;
      Log::AddSink(_file);
    } else {
      Log::Error("cannot open log file " + options.logFile + " (" + file->OpenError() + "); logging to stderr only");
    }
  }
  _dataDir = ResolveDataDir(options.dataDir);
  if (!EnsureDataDir(_dataDir)) return false;
  // One game per data directory: a second would overwrite the first one's progress.
  switch (_lock.Acquire(_dataDir)) {
    case InstanceLock::Result::Acquired: break;
    case InstanceLock::Result::HeldByAnother:
      Log::Error("Another Doodlemere is already running on the data directory " + _dataDir.string() +
                 (_lock.Holder().empty() ? std::string() : " (process " + _lock.Holder() + ")") +
                 "; not starting a second one");
      return false;
    case InstanceLock::Result::Unusable:
      Log::Warning("Cannot take the data directory's lock (" + _lock.Error() +
                   "); starting without it, so a second game on this directory would not be stopped");
      break;
  }
  SqliteStore::Options storeOptions;
  // For the crash test: each write is logged before it is made (see tests/e2e/crash_kill.sh).
  const char* trace = std::getenv("DOODLEMERE_TRACE_STORE");
  storeOptions.traceWrites = trace && std::string_view(trace) == "1";
  _store = std::make_shared<SqliteStore>(_dataDir, storeOptions);
  Prefs::SetStore(_store);

  std::optional<std::filesystem::path> overrideFile;
  if (!options.settingsFile.empty()) overrideFile = options.settingsFile;
  Log::Info("Assets from " + AssetDir().string());
  const Settings settings = Settings::Load(AssetDir() / "settings.json", overrideFile);
  Services::InstallDesktop(settings, _dataDir, options.offline, options.seed.value_or(1));
  return true;
}

GameBoot::~GameBoot() {
  Services::Reset();
  // Closing the store writes what still waits for another process's lock; do it while the log
  // sinks are there to report a failure.
  if (_store && Prefs::StorePtr() == _store) Prefs::SetStore(nullptr);
  _store.reset();
  _lock.Release();
  if (_file) Log::RemoveSink(_file);
  if (_stderr) Log::RemoveSink(_stderr);
}

}  // namespace dm
