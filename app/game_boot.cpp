// Shared start-up of the game and its tools.
#include "game_boot.h"

#include <cstdlib>

#include "platform/data_dir.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/services/sqlite_store.h"
#include "platform/settings.h"

namespace dm {

std::filesystem::path GameBoot::AssetDir() {
  if (const char* env = std::getenv("DOODLEMERE_ASSETS"); env && *env) return env;
  return DOODLEMERE_ASSET_DIR;
}

bool GameBoot::Start(const LaunchOptions& options) {
  _stderr = std::make_shared<StderrSink>();
  Log::AddSink(_stderr);
  if (!options.logFile.empty()) {
    auto file = std::make_shared<FileSink>(options.logFile);
    if (file->IsOpen()) {
      _file = file;
      Log::AddSink(_file);
    } else {
      Log::Error("cannot open log file " + options.logFile);
    }
  }
  _dataDir = ResolveDataDir(options.dataDir);
  if (!EnsureDataDir(_dataDir)) return false;
  Prefs::SetStore(std::make_shared<SqliteStore>(_dataDir));

  std::optional<std::filesystem::path> overrideFile;
  if (!options.settingsFile.empty()) overrideFile = options.settingsFile;
  const Settings settings = Settings::Load(AssetDir() / "settings.json", overrideFile);
  Services::InstallDesktop(settings, _dataDir, options.offline);
  return true;
}

GameBoot::~GameBoot() {
  Services::Reset();
  if (_file) Log::RemoveSink(_file);
  if (_stderr) Log::RemoveSink(_stderr);
}

}  // namespace dm
