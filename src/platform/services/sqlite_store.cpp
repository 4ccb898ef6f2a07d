// SQLite-backed key-value store: opening, repair of damaged files and the typed reads and writes.
#include "platform/services/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/log.h"

namespace dm {

namespace {

namespace fs = std::filesystem;
using Type = KeyValueStore::Type;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kSelectValue = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectKeys = "SELECT key, type FROM prefs ORDER BY key";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// The repaired store is built under this name beside the damaged one, then renamed into place.
constexpr const char* kRepairSuffix = ".repair";

const char* TypeName(Type type) {
  switch (type) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
  }
  return "string";
}

std::optional<Type> ParseType(const unsigned char* text) {
  if (!text) return std::nullopt;
  const char* name = reinterpret_cast<const char*>(text);
  if (std::strcmp(name, "int") == 0) return Type::Int;
  if (std::strcmp(name, "float") == 0) return Type::Float;
  if (std::strcmp(name, "string") == 0) return Type::String;
  return std::nullopt;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Resets a shared prepared statement when the call that used it ends, whatever the path.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
  ~StatementUse() {
    if (_statement) {
      sqlite3_reset(_statement);
      sqlite3_clear_bindings(_statement);
    }
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* _statement;
};

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenAttempt {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string reason;
};

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db && sqlite3_errcode(db) == rc) {
    const char* message = sqlite3_errmsg(db);
    if (message && text != message) text += std::string(": ") + message;
  }
  return text;
}

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Only these say that the file's contents are not a store. Cannot-open, permission, read-only,
// busy, out of memory and I/O errors say nothing about the contents, so they never get it moved.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

OpenAttempt Failure(sqlite3* db, int rc, const char* step) {
  return {IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
          std::string(step) + ": " + Describe(db, rc)};
}

// Runs sql and hands every result row to onRow; returns the final SQLite code.
template <class OnRow>
int Query(sqlite3* db, const char* sql, OnRow onRow) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) onRow(statement);
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// Whether an existing `prefs` table has the store's real shape: a table (not a view) of exactly
// the columns key (TEXT, unique), type (TEXT) and value (no affinity, so "007" stays text). A
// table without a unique key collects duplicates; an extra NOT NULL column fails every write.
// Returns why not, or nothing when it fits; sets *absent when there is no such table at all.
std::optional<OpenAttempt> CheckShape(sqlite3* db, bool* absent) {
  std::string kind;
  int rc = Query(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE",
                 [&](sqlite3_stmt* s) { kind = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return Failure(db, rc, "schema");
  *absent = kind.empty();
  if (*absent) return std::nullopt;
  const auto notStore = [](const std::string& why) { return OpenAttempt{OpenOutcome::Damaged, "schema: " + why}; };
  if (kind != "table") return notStore("prefs is a " + kind + ", not a table");

  struct Column {
    std::string type;
    int pk;
  };
  std::map<std::string, Column> columns;
  int count = 0;
  rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
    ++count;
    columns[Lower(ColumnText(s, 1))] = {Lower(ColumnText(s, 2)), sqlite3_column_int(s, 5)};
  });
  if (rc != SQLITE_OK) return Failure(db, rc, "schema");
  const std::pair<const char*, std::vector<std::string>> wanted[] = {
      {"key", {"text"}}, {"type", {"text"}}, {"value", {"", "blob"}}};
  for (const auto& [name, types] : wanted) {
    const auto column = columns.find(name);
    if (column == columns.end()) return notStore(std::string("table prefs has no column ") + name);
    if (std::find(types.begin(), types.end(), column->second.type) == types.end()) {
      return notStore(std::string("column ") + name + " of table prefs is declared " + column->second.type);
    }
  }
  if (count != 3) return notStore("table prefs has " + std::to_string(count) + " columns, not key, type, value");

  bool unique = columns["key"].pk == 1 && columns["type"].pk == 0 && columns["value"].pk == 0;
  std::vector<std::string> uniqueIndexes;
  rc = Query(db, "PRAGMA index_list(prefs)", [&](sqlite3_stmt* s) {
    if (sqlite3_column_int(s, 2) == 1) uniqueIndexes.push_back(ColumnText(s, 1));
  });
  if (rc != SQLITE_OK) return Failure(db, rc, "schema");
  for (const std::string& index : uniqueIndexes) {
    if (unique) break;
    std::vector<std::string> indexed;
    const std::string sql = "PRAGMA index_info(\"" + index + "\")";
    rc = Query(db, sql.c_str(), [&](sqlite3_stmt* s) { indexed.push_back(Lower(ColumnText(s, 2))); });
    if (rc != SQLITE_OK) return Failure(db, rc, "schema");
    unique = indexed == std::vector<std::string>{"key"};
  }
  if (!unique) return notStore("the key column of table prefs is not unique");
  return std::nullopt;
}

// Checks that an open connection holds a store, then brings it into the store's mode. The checks
// come first so that a database that is not ours is repaired from exactly what was found.
OpenAttempt Configure(sqlite3* db, bool* readOnly) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, SqliteStore::BUSY_TIMEOUT_MS);

  std::string check;
  int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return Failure(db, rc, "integrity check");
  if (check != "ok") return {OpenOutcome::Damaged, "integrity check: " + check};

  bool absent = false;
  if (std::optional<OpenAttempt> wrong = CheckShape(db, &absent)) return *wrong;
  if (sqlite3_db_readonly(db, "main") == 1) {
    *readOnly = true;
    return {OpenOutcome::Unavailable, "the file is read-only for this user"};
  }

  // Two processes starting on a new file both switch it to WAL, and SQLite reports the loser busy
  // at once instead of calling the busy handler; wait for the winner here.
  std::string mode;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SqliteStore::BUSY_TIMEOUT_MS);
  while ((rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); })) != SQLITE_OK &&
         IsBusy(rc) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (rc != SQLITE_OK) return Failure(db, rc, "journal mode");
  if (mode != "wal" && mode != "memory") return {OpenOutcome::Unavailable, "journal mode is " + mode};
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, "synchronous");
  if (absent) {
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "create table");
  }
  return {};
}

// Reads whatever rows a database still yields: the rows of a damaged file worth carrying over.
std::vector<std::pair<std::string, SqliteStore::Entry>> ReadRows(sqlite3* db);

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

bool Exists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Why path may not be opened: a symbolic link or anything but a regular file. Nothing when it is a
// regular file or absent.
std::optional<std::string> NotARegularFile(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISLNK(info.st_mode)) return path.filename().string() + " is a symbolic link";
  if (S_ISDIR(info.st_mode)) return path.filename().string() + " is a directory";
  if (!S_ISREG(info.st_mode)) return path.filename().string() + " is not a regular file";
  return std::nullopt;
}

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
  ::unlink((file.string() + "-journal").c_str());
}

// The -wal and -shm of a database belong to it: moved with it, or with the copy it became.
void MoveCompanions(const fs::path& from, const fs::path& to) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = from.string() + suffix;
    if (!Exists(companion)) continue;
    const fs::path target = to.string() + suffix;
    if (Exists(target) || ::rename(companion.c_str(), target.c_str()) != 0) ::unlink(companion.c_str());
  }
}

// A free prefs.sqlite3.corrupt-<timestamp> name beside file.
fs::path AsideName(const fs::path& file) {
  const std::string base = file.string() + ".corrupt-" + UtcTimestamp();
  fs::path aside = base;
  for (int n = 2; Exists(aside) || Exists(aside.string() + "-wal"); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

// Writes rows into a new database file at path in one transaction and syncs it to disk. The file
// is created exclusively, so nothing planted under that name is written through.
bool BuildStore(const fs::path& path, const std::vector<std::pair<std::string, SqliteStore::Entry>>& rows,
                std::string* error) {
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
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, kUpsert, -1, &insert, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < rows.size(); ++i) {
    const auto& [key, entry] = rows[i];
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, TypeName(entry.type), -1, SQLITE_STATIC);
    if (const auto* n = std::get_if<long long>(&entry.value)) sqlite3_bind_int64(insert, 3, *n);
    if (const auto* d = std::get_if<double>(&entry.value)) sqlite3_bind_double(insert, 3, *d);
    if (const auto* s = std::get_if<std::string>(&entry.value)) {
      sqlite3_bind_text(insert, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(insert);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) *error = "writing the repaired copy: " + Describe(db, rc);
  sqlite3_close_v2(db);
  if (rc == SQLITE_OK && !SyncFile(path)) {
    *error = std::string("syncing the repaired copy: ") + std::strerror(errno);
    rc = SQLITE_IOERR;
  }
  if (rc != SQLITE_OK) {
    RemoveWithJournal(path);
    return false;
  }
  SyncDirectory(path.parent_path());
  return true;
}

// A start killed during a repair leaves the complete repaired copy beside a damaged file already
// moved aside (the copy is finished and synced before anything is moved): put it in place. A copy
// beside a file still in place may be half-built: drop it, the damaged file is repaired again.
void FinishInterruptedRepair(const fs::path& file) {
  const fs::path repaired = file.string() + kRepairSuffix;
  if (Exists(file)) {
    if (Exists(repaired)) RemoveWithJournal(repaired);
    return;
  }
  if (Exists(file.string() + "-wal") || Exists(file.string() + "-shm")) {
    // Log files without their database (the moved-aside file's, or left by hand) must not be
    // replayed into a new one.
    const fs::path aside = AsideName(file);
    MoveCompanions(file, aside);
    Log::Warning("The key-value store's log files " + file.string() + "-wal/-shm had no database; moved them to " +
                 aside.string() + "-wal/-shm");
  }
  if (NotARegularFile(repaired) || !Exists(repaired)) return;
  if (::rename(repaired.c_str(), file.c_str()) == 0) {
    SyncDirectory(file.parent_path());
    Log::Warning("Finished an interrupted repair of the key-value store " + file.string());
  }
}

std::vector<std::pair<std::string, SqliteStore::Entry>> ReadRows(sqlite3* db) {
  std::vector<std::pair<std::string, SqliteStore::Entry>> rows;
  Query(db, kSelectAll, [&](sqlite3_stmt* s) {
    const std::optional<Type> type = ParseType(sqlite3_column_text(s, 1));
    if (!type || sqlite3_column_type(s, 0) == SQLITE_NULL) return;
    SqliteStore::Entry entry{*type, 0LL};
    switch (*type) {
      case Type::Int: entry.value = sqlite3_column_int64(s, 2); break;
      case Type::Float: entry.value = sqlite3_column_double(s, 2); break;
      case Type::String: entry.value = ColumnText(s, 2); break;
    }
    rows.emplace_back(ColumnText(s, 0), std::move(entry));
  });
  return rows;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dataDir) : SqliteStore(dataDir, Options{}) {}

SqliteStore::SqliteStore(const std::filesystem::path& dataDir, Options options)
    : _filePath(dataDir / FILE_NAME), _writeWaitMs(std::max(0, options.writeWaitMs)) {
  OpenFile();
}

SqliteStore::SqliteStore(InMemoryTag) { OpenMemoryFallback(); }

std::unique_ptr<SqliteStore> SqliteStore::InMemory() {
  return std::unique_ptr<SqliteStore>(new SqliteStore(InMemoryTag{}));
}

SqliteStore::~SqliteStore() {
  if (!_pending.empty() && WritePending(BUSY_TIMEOUT_MS) != SQLITE_OK) {
    std::string keys;
    for (const auto& [key, entry] : _pending) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    Log::Error("Key-value store: closing with " + std::to_string(_pending.size()) + " values unwritten (" +
               _lastError + "): " + keys);
  }
  CloseDb();
}

void SqliteStore::OpenFile() {
  const std::string path = _filePath.string();
  const auto runInMemory = [&](const std::string& why, const std::vector<std::pair<std::string, Entry>>& rows) {
    Log::Error("Cannot open the key-value store " + path + " (" + why + "); leaving it as it is and keeping " +
               (rows.empty() ? std::string("values") : std::to_string(rows.size()) + " values read from it") +
               " in memory for this session");
    CloseDb();
    OpenMemoryFallback(rows);
  };

  FinishInterruptedRepair(_filePath);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (std::optional<std::string> why = NotARegularFile(path + suffix)) return runInMemory(*why, {});
  }

  bool readOnly = false;
  OpenAttempt first;
  int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  first = rc != SQLITE_OK ? Failure(_db, rc, "open") : Configure(_db, &readOnly);
  if (first.outcome == OpenOutcome::Ok && !PrepareStatements()) first = Failure(_db, sqlite3_errcode(_db), "prepare");

  if (first.outcome == OpenOutcome::Ok) {
    _persistent = true;
    SetWait(_writeWaitMs);
    return;
  }
  if (first.outcome == OpenOutcome::Unavailable) {
    // A readable file that cannot be written still shows the player's progress this session.
    return runInMemory(first.reason, readOnly ? ReadRows(_db) : std::vector<std::pair<std::string, Entry>>{});
  }
  Repair(first.reason);
}

void SqliteStore::Repair(const std::string& reason) {
  const std::string path = _filePath.string();
  std::vector<std::pair<std::string, Entry>> rows;
  if (_db) {
    rows = ReadRows(_db);
    // Closing the last connection would checkpoint the log into the file and delete it; the
    // damaged file and its log are to be kept exactly as found.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  CloseDb();

  // All or nothing: the new store is complete on disk before the damaged file moves, and the
  // final rename is the one step that swaps them. See FinishInterruptedRepair for a killed start.
  const fs::path repaired = path + kRepairSuffix;
  std::string error;
  if (!BuildStore(repaired, rows, &error)) {
    Log::Error("The key-value store " + path + " is damaged (" + reason + ") and cannot be repaired (" + error +
               "); leaving it as it is and keeping " + std::to_string(rows.size()) +
               " values read from it in memory for this session");
    return OpenMemoryFallback(rows);
  }
  const fs::path aside = AsideName(_filePath);
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    error = std::strerror(errno);
    RemoveWithJournal(repaired);
    Log::Error("The key-value store " + path + " is damaged (" + reason + ") and cannot be moved aside (" + error +
               "); keeping " + std::to_string(rows.size()) + " values read from it in memory for this session");
    return OpenMemoryFallback(rows);
  }
  MoveCompanions(_filePath, aside);
  if (::rename(repaired.c_str(), path.c_str()) != 0) {
    // Left for the next start, which finishes the swap (the damaged file is already aside).
    Log::Error("The key-value store " + path + " is damaged (" + reason + "); moved it to " + aside.string() +
               " but cannot put the repaired copy in place (" + std::strerror(errno) + "); keeping " +
               std::to_string(rows.size()) + " values in memory for this session");
    return OpenMemoryFallback(rows);
  }
  SyncDirectory(_filePath.parent_path());
  Log::Error("The key-value store " + path + " is damaged (" + reason + "); moved it to " + aside.string() +
             " and started a fresh store");
  if (!rows.empty()) Log::Info("Recovered " + std::to_string(rows.size()) + " values from the damaged key-value store");

  bool readOnly = false;
  const int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  OpenAttempt fresh = rc != SQLITE_OK ? Failure(_db, rc, "open") : Configure(_db, &readOnly);
  if (fresh.outcome == OpenOutcome::Ok && !PrepareStatements()) fresh = Failure(_db, sqlite3_errcode(_db), "prepare");
  if (fresh.outcome == OpenOutcome::Ok) {
    _persistent = true;
    SetWait(_writeWaitMs);
    return;
  }
  Log::Error("Cannot open the repaired key-value store " + path + " (" + fresh.reason +
             "); keeping values in memory for this session");
  CloseDb();
  OpenMemoryFallback(rows);
}

void SqliteStore::OpenMemoryFallback(const std::vector<std::pair<std::string, Entry>>& rows) {
  _persistent = false;
  bool readOnly = false;
  if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      Configure(_db, &readOnly).outcome != OpenOutcome::Ok || !PrepareStatements()) {
    // Only an allocation failure gets here; every value then stays pending in memory.
    Log::Error("Cannot create an in-memory key-value store");
    CloseDb();
  }
  for (const auto& [key, entry] : rows) _pending[key] = entry;
  WritePending(0);
}

bool SqliteStore::PrepareStatements() {
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return prepare(kSelectValue, &_get) && prepare(kUpsert, &_put) && prepare(kDelete, &_delete) &&
         prepare(kSelectKeys, &_keys);
}

void SqliteStore::FinalizeStatements() {
  for (sqlite3_stmt** statement : {&_get, &_put, &_delete, &_keys}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
}

void SqliteStore::CloseDb() {
  FinalizeStatements();
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
  _currentWaitMs = -1;
}

void SqliteStore::SetWait(int ms) const {
  if (_db && ms != _currentWaitMs) sqlite3_busy_timeout(_db, ms);
  _currentWaitMs = ms;
}

void SqliteStore::LogFailure(const char* what, const std::string& key, int rc) const {
  Log::Error(std::string("Key-value store: cannot ") + what + " \"" + key + "\" (" + Describe(_db, rc) + ")");
}

int SqliteStore::WritePending(int waitMs) const {
  if (_pending.empty()) return SQLITE_OK;
  _lastAttempt = std::chrono::steady_clock::now();
  if (!_put) {
    _lastError = "no database";
    return SQLITE_CANTOPEN;
  }
  SetWait(waitMs);
  // Several pending values go in one transaction, so a retry stores all of them or none.
  const bool batch = _pending.size() > 1;
  int rc = batch ? sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
  for (auto it = _pending.begin(); rc == SQLITE_OK && it != _pending.end(); ++it) {
    const auto& [key, entry] = *it;
    StatementUse use(_put);
    sqlite3_bind_text(_put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(_put, 2, TypeName(entry.type), -1, SQLITE_STATIC);
    if (const auto* n = std::get_if<long long>(&entry.value)) sqlite3_bind_int64(_put, 3, *n);
    if (const auto* d = std::get_if<double>(&entry.value)) sqlite3_bind_double(_put, 3, *d);
    if (const auto* s = std::get_if<std::string>(&entry.value)) {
      sqlite3_bind_text(_put, 3, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    }
    // A lone statement in autocommit mode is one transaction: durable in the log once step returns.
    rc = sqlite3_step(_put);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  if (batch && rc == SQLITE_OK) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    _lastError = Describe(_db, rc);
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    SetWait(_writeWaitMs);
    return rc;
  }
  SetWait(_writeWaitMs);
  if (_lockEpisode) {
    Log::Info("Key-value store: wrote the " + std::to_string(_pending.size()) + " values that had to wait");
    _lockEpisode = false;
  }
  _pending.clear();
  return SQLITE_OK;
}

void SqliteStore::RetryIfDue() const {
  if (!_lockEpisode) return;
  if (std::chrono::steady_clock::now() - _lastAttempt < std::chrono::milliseconds(RETRY_INTERVAL_MS)) return;
  WritePending(_writeWaitMs);
}

bool SqliteStore::Flush() { return WritePending(_writeWaitMs) == SQLITE_OK; }

void SqliteStore::Put(const std::string& key, Entry entry) {
  _pending[key] = std::move(entry);
  // While an earlier retry is not due, the value just joins the pending ones: one short wait per
  // retry interval, not one per write.
  if (_lockEpisode) return RetryIfDue();
  const int rc = WritePending(_writeWaitMs);
  if (rc == SQLITE_OK) return;
  _lockEpisode = true;
  Log::Error("Key-value store: cannot write \"" + key + "\" yet (" + _lastError + "); keeping " +
             std::to_string(_pending.size()) + " values in memory and retrying");
}

bool SqliteStore::TryPut(const std::string& key, Entry entry) {
  std::optional<Entry> previous;
  if (const Entry* pending = Pending(key)) previous = *pending;
  _pending[key] = std::move(entry);
  const int rc = WritePending(_writeWaitMs);
  if (rc == SQLITE_OK) return true;
  LogFailure("write", key, rc);
  if (previous) {
    _pending[key] = *previous;
  } else {
    _pending.erase(key);
  }
  return false;
}

const SqliteStore::Entry* SqliteStore::Pending(const std::string& key) const {
  const auto it = _pending.find(key);
  return it == _pending.end() ? nullptr : &it->second;
}

template <class Read>
bool SqliteStore::Lookup(const std::string& key, Read read) const {
  RetryIfDue();
  if (const Entry* pending = Pending(key)) {
    read(*pending);
    return true;
  }
  if (!_get) return false;
  StatementUse use(_get);
  sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_get);
  if (rc == SQLITE_ROW) {
    const std::optional<Type> type = ParseType(sqlite3_column_text(_get, 0));
    if (!type) return true;  // a row of no known type is there, but reads as no value
    Entry entry{*type, 0LL};
    switch (*type) {
      case Type::Int: entry.value = sqlite3_column_int64(_get, 1); break;
      case Type::Float: entry.value = sqlite3_column_double(_get, 1); break;
      case Type::String: entry.value = ColumnText(_get, 1); break;
    }
    read(entry);
    return true;
  }
  if (rc != SQLITE_DONE) LogFailure("read", key, rc);
  return false;
}

bool SqliteStore::HasKey(const std::string& key) const {
  return Lookup(key, [](const Entry&) {});
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) const {
  int result = defaultValue;
  Lookup(key, [&](const Entry& entry) {
    if (entry.type != Type::Int) return;
    const long long stored = std::get<long long>(entry.value);
    result = static_cast<int>(std::clamp<long long>(stored, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
  });
  return result;
}

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
  float result = defaultValue;
  Lookup(key, [&](const Entry& entry) {
    if (entry.type != Type::Float) return;
    const double stored = std::get<double>(entry.value);
    // Edited by hand, the file may hold a double no float can be (or an infinity).
    if (!std::isfinite(stored) || std::fabs(stored) > std::numeric_limits<float>::max()) {
      Log::Warning("Key-value store: \"" + key + "\" holds " + std::to_string(stored) +
                   ", not a finite float; reading the default");
      return;
    }
    result = static_cast<float>(stored);
  });
  return result;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
  std::string result = defaultValue;
  Lookup(key, [&](const Entry& entry) {
    if (entry.type == Type::String) result = std::get<std::string>(entry.value);
  });
  return result;
}

std::optional<KeyValueStore::Type> SqliteStore::TypeOf(const std::string& key) const {
  std::optional<Type> result;
  Lookup(key, [&](const Entry& entry) { result = entry.type; });
  return result;
}

std::vector<std::pair<std::string, KeyValueStore::Type>> SqliteStore::Keys() const {
  RetryIfDue();
  std::map<std::string, Type> keys;
  if (_keys) {
    StatementUse use(_keys);
    int rc;
    while ((rc = sqlite3_step(_keys)) == SQLITE_ROW) {
      if (const std::optional<Type> type = ParseType(sqlite3_column_text(_keys, 1))) {
        keys[ColumnText(_keys, 0)] = *type;
      }
    }
    if (rc != SQLITE_DONE) LogFailure("list", "keys", rc);
  }
  for (const auto& [key, entry] : _pending) keys[key] = entry.type;
  return {keys.begin(), keys.end()};
}

void SqliteStore::SetInt(const std::string& key, int value) { Put(key, {Type::Int, static_cast<long long>(value)}); }

void SqliteStore::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::Error("Key-value store: refusing to store " + std::to_string(value) + " under \"" + key +
               "\" (not a finite number); the stored value stays");
    return;
  }
  Put(key, {Type::Float, static_cast<double>(value)});
}

void SqliteStore::SetString(const std::string& key, const std::string& value) { Put(key, {Type::String, value}); }

bool SqliteStore::TrySetInt(const std::string& key, int value) {
  return TryPut(key, {Type::Int, static_cast<long long>(value)});
}

bool SqliteStore::TrySetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    _lastError = std::to_string(value) + " is not a finite number";
    Log::Error("Key-value store: refusing to store " + std::to_string(value) + " under \"" + key +
               "\" (not a finite number); the stored value stays");
    return false;
  }
  return TryPut(key, {Type::Float, static_cast<double>(value)});
}

bool SqliteStore::TrySetString(const std::string& key, const std::string& value) {
  return TryPut(key, {Type::String, value});
}

bool SqliteStore::TryDelete(const std::string& key) {
  _pending.erase(key);
  if (!_delete) {
    _lastError = "no database";
    return false;
  }
  SetWait(std::max(_writeWaitMs, 0));
  StatementUse use(_delete);
  sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_delete);
  if (rc != SQLITE_DONE) {
    _lastError = Describe(_db, rc);
    LogFailure("delete", key, rc);
    return false;
  }
  return true;
}

}  // namespace dm
