// Data directory resolution and creation.
#include "platform/data_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "platform/log.h"

namespace dm {

std::filesystem::path ResolveDataDir(const std::optional<std::string>& explicitDir) {
  if (explicitDir && !explicitDir->empty()) return *explicitDir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "doodlemere";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "doodlemere";
  }
  return std::filesystem::current_path() / ".doodlemere";
}

bool EnsureDataDir(const std::filesystem::path& dir) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(dir, ec);
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("cannot create data directory " + dir.string() + ": " + ec.message());
    return false;
  }
  if (!existed) ::chmod(dir.c_str(), 0700);
  return true;
}

}  // namespace dm
