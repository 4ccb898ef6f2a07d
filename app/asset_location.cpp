/*
 * Tries three places for the asset folder in turn, the last a path compiled in, and checks only
 * the installed one on disk.
 */
#include "asset_location.h"

#include <cstdlib>
#include <system_error>

namespace dm {

std::optional<std::filesystem::path> InstalledAssetDir(const std::filesystem::path& executable) {
  if (executable.empty()) return std::nullopt;
  // Two parents up from /usr/bin/doodlemere is /usr, which gives /usr/share/doodlemere.
  const std::filesystem::path dir = executable.parent_path().parent_path() / "share" / "doodlemere";
  std::error_code error;
  if (!std::filesystem::is_regular_file(dir / "settings.json", error)) return std::nullopt;
  return dir;
}

std::filesystem::path LocateAssetDir() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("DOODLEMERE_ASSETS"); env && *env) return env;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    if (auto installed = InstalledAssetDir(self)) return *installed;
  }
  return DOODLEMERE_ASSET_DIR;
}

}  // namespace dm
