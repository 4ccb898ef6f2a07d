// Salvaging a damaged store into a complete copy and swapping it into place, resumable after a kill.
#include "platform/services/sqlite_store_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/services/sqlite_util.h"

namespace dm::store_files {
namespace {

namespace fs = std::filesystem;

SalvageStepObserver gObserver = nullptr;

void Reached(SalvageStep step) {
  if (gObserver) gObserver(step);
}

// The files that belong to a database and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool Exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool IsRegular(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Plus(const fs::path& path, const std::string& suffix) { return path.string() + suffix; }

// Makes renames and new files in dir survive a power cut.
void SyncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool SyncFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void RemoveWithJournal(const fs::path& file) {
  ::unlink(file.c_str());
  ::unlink(Plus(file, "-journal").c_str());
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

bool NameTaken(const fs::path& file, const std::string& stamp) {
  for (const char* infix : {kAsideInfix, kReadyInfix}) {
    const fs::path name = Plus(file, infix + stamp);
    if (Exists(name)) return true;
    for (const char* companion : kCompanions) {
      if (Exists(Plus(name, companion))) return true;
    }
  }
  return false;
}

// A stamp that names neither an existing moved-aside file nor a waiting copy.
std::string FreeStamp(const fs::path& file) {
  const std::string base = UtcTimestamp();
  std::string stamp = base;
  for (int n = 2; NameTaken(file, stamp); ++n) stamp = base + "-" + std::to_string(n);
  return stamp;
}

// Moves file and its companions to aside (each to the same suffix), skipping what is not there.
// A companion whose place is already taken goes to a name of its own rather than over it.
bool MoveWithCompanions(const fs::path& file, const fs::path& aside, std::string* error) {
  if (Exists(file)) {
    if (::rename(file.c_str(), aside.c_str()) != 0) {
      *error = std::string("moving it to ") + aside.string() + ": " + std::strerror(errno);
      return false;
    }
    Reached(SalvageStep::DamagedMoved);
  }
  for (const char* companion : kCompanions) {
    const fs::path from = Plus(file, companion);
    if (!Exists(from)) continue;
    fs::path to = Plus(aside, companion);
    for (int n = 2; Exists(to); ++n) to = Plus(aside, "-" + std::to_string(n) + companion);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      *error = std::string("moving ") + from.filename().string() + " aside: " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Writes rows into a new database file at path in one transaction and syncs it. The file is
// created exclusively, so nothing planted under that name is written through. The copy needs no
// journal: a copy cut off half-way is dropped, never used.
bool BuildCopy(const fs::path& path, const prefs_table::Rows& rows, std::string* error) {
  RemoveWithJournal(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = std::string("cannot create ") + path.filename().string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  sqlite3_stmt* insert = nullptr;
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, prefs_table::kCreateSql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, prefs_table::kUpsertSql, -1, &insert, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    prefs_table::BindUpsert(insert, rows[i].first, rows[i].second);
    rc = sqlite3_step(insert);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) *error = "writing the salvaged copy: " + sqlite::Describe(db, rc);
  sqlite3_close_v2(db);
  if (rc == SQLITE_OK && !SyncFile(path)) {
    *error = std::string("syncing the salvaged copy: ") + std::strerror(errno);
    rc = SQLITE_IOERR;
  }
  if (rc != SQLITE_OK) {
    RemoveWithJournal(path);
    return false;
  }
  return true;
}

// The complete copies waiting beside file, oldest first (their stamps sort by time).
std::vector<fs::path> ReadyCopies(const fs::path& file) {
  std::vector<fs::path> found;
  const std::string prefix = file.filename().string() + kReadyInfix;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const bool companion = std::any_of(std::begin(kCompanions), std::end(kCompanions),
                                       [&](const char* suffix) { return name.ends_with(suffix); });
    if (!companion && IsRegular(it->path())) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

void MoveOrphanLogs(const fs::path& file) {
  if (Exists(file) || !(Exists(Plus(file, "-wal")) || Exists(Plus(file, "-shm")))) return;
  const fs::path aside = Plus(file, kAsideInfix + FreeStamp(file));
  std::string error;
  if (MoveWithCompanions(file, aside, &error)) {
    Log::Warning("The key-value store's log files " + file.string() + "-wal/-shm had no database; moved them to " +
                 aside.string() + "-wal/-shm");
  } else {
    Log::Error("The key-value store's log files " + file.string() + "-wal/-shm have no database and cannot be moved (" +
               error + ")");
  }
}

}  // namespace

OpeningLock::OpeningLock(const fs::path& dir, int timeoutMs)
    : _fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (_fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!(_held = ::flock(_fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

OpeningLock::~OpeningLock() {
  if (_fd < 0) return;
  if (_held) ::flock(_fd, LOCK_UN);
  ::close(_fd);
}

std::optional<std::string> NotARegularFile(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) return path.filename().string() + " is a symbolic link";
  if (S_ISDIR(info.st_mode)) return path.filename().string() + " is a directory";
  if (!S_ISREG(info.st_mode)) return path.filename().string() + " is not a regular file";
  return std::nullopt;
}

void FinishInterruptedSalvage(const fs::path& file) {
  const fs::path temp = Plus(file, kTempSuffix);
  if (Exists(temp)) {
    // Cut off while being built: the damaged file is still in place and is salvaged again.
    ::unlink(Plus(temp, "-journal").c_str());
    if (::unlink(temp.c_str()) == 0) {
      Log::Warning("Dropped an unfinished salvaged copy of the key-value store " + file.string());
    }
  }
  const std::vector<fs::path> ready = ReadyCopies(file);
  if (ready.empty()) return MoveOrphanLogs(file);
  // Only one copy is ever made at a time; should there be more, the newest holds the latest rows.
  const fs::path& copy = ready.back();
  const std::string stamp = copy.filename().string().substr(file.filename().string().size() + std::strlen(kReadyInfix));
  fs::path aside = Plus(file, kAsideInfix + stamp);
  if (Exists(file) && Exists(aside)) aside = Plus(file, kAsideInfix + FreeStamp(file));
  std::string error;
  if (!MoveWithCompanions(file, aside, &error)) {
    Log::Error("Cannot finish the interrupted salvage of the key-value store " + file.string() + " (" + error + ")");
    return;
  }
  if (::rename(copy.c_str(), file.c_str()) != 0) {
    Log::Error("Cannot finish the interrupted salvage of the key-value store " + file.string() + " (putting " +
               copy.filename().string() + " in place: " + std::strerror(errno) + ")");
    return;
  }
  SyncDirectory(file.parent_path());
  Log::Warning("Finished an interrupted salvage of the key-value store " + file.string() + "; the damaged file is " +
               aside.string());
}

void SetSalvageStepObserver(SalvageStepObserver observer) { gObserver = observer; }

bool SalvagedCopyWaiting(const fs::path& file) { return !ReadyCopies(file).empty(); }

SalvageOutcome Salvage(const fs::path& file, const prefs_table::Rows& rows) {
  SalvageOutcome outcome;
  const fs::path temp = Plus(file, kTempSuffix);
  if (!BuildCopy(temp, rows, &outcome.error)) return outcome;
  Reached(SalvageStep::CopyBuilt);
  const std::string stamp = FreeStamp(file);
  const fs::path ready = Plus(file, kReadyInfix + stamp);
  outcome.aside = Plus(file, kAsideInfix + stamp);
  if (::rename(temp.c_str(), ready.c_str()) != 0) {
    outcome.error = std::string("marking the salvaged copy complete: ") + std::strerror(errno);
    RemoveWithJournal(temp);
    return outcome;
  }
  SyncDirectory(file.parent_path());
  Reached(SalvageStep::CopyComplete);
  if (!MoveWithCompanions(file, outcome.aside, &outcome.error)) {
    // The damaged file stays where it was; without its copy, the next start salvages it again.
    if (!Exists(file)) return outcome;  // moved, a companion not: the copy finishes it next start
    ::unlink(ready.c_str());
    return outcome;
  }
  outcome.damagedMoved = true;
  Reached(SalvageStep::CompanionsMoved);
  if (::rename(ready.c_str(), file.c_str()) != 0) {
    outcome.error = std::string("putting the salvaged copy in place: ") + std::strerror(errno);
    return outcome;
  }
  SyncDirectory(file.parent_path());
  outcome.replaced = true;
  return outcome;
}

}  // namespace dm::store_files
