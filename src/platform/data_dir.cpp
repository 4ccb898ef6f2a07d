// Data directory resolution and creation.
#include "platform/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/log.h"
#include "platform/process_context.h"

namespace dm {
namespace {

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// True the first time a directory is named in this process. Tools and services call EnsureDataDir on
// the same directory many times; the warning is said once.
bool FirstWarningFor(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(dir, ec);
  if (ec) key = dir;
  WarnedDirectories& warned = ProcessContext::Get().warnedDataDirs;
  std::lock_guard lock(warned.mutex);
  return warned.dirs.insert(key).second;
}

void WarnIfOthersMayWrite(const std::filesystem::path& dir, const struct stat& info) {
  if ((info.st_mode & S_IWOTH) == 0) return;
  if (!FirstWarningFor(dir)) return;
  Log::Warning("data directory " + dir.string() + " is writable by other users (mode " + ModeText(info.st_mode) +
               "); they could plant files in it. Make it private with: chmod 700 " + dir.string());
}

}  // namespace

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
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    Log::Error("cannot create data directory " + dir.string() + ": " + ec.message());
    return false;
  }
  // The directory itself is made private from its first moment, not chmod-ed afterwards.
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) {
    Log::Error("cannot create data directory " + dir.string() + ": " + std::strerror(errno));
    return false;
  }
  // The player chose this path: a link to a directory is followed, as for any folder they name.
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    Log::Error("cannot use data directory " + dir.string() + ": " + std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    Log::Error("cannot use data directory " + dir.string() + ": it is not a directory");
    return false;
  }
  WarnIfOthersMayWrite(dir, info);
  return true;
}

}  // namespace dm
