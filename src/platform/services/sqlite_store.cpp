// SQLite-backed key-value store: opening, damage recovery and the typed reads and writes.
#include "platform/services/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>
#include <variant>

#include "platform/log.h"

namespace dm {

namespace {

struct Row {
  std::string key;
  KeyValueStore::Type type;
  std::variant<long long, double, std::string> value;
};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL"
    ") WITHOUT ROWID";
constexpr const char* kSelectValue = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kSelectHas = "SELECT 1 FROM prefs WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectKeys = "SELECT key, type FROM prefs ORDER BY key";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

const char* TypeName(KeyValueStore::Type type) {
  switch (type) {
    case KeyValueStore::Type::Int: return "int";
    case KeyValueStore::Type::Float: return "float";
    case KeyValueStore::Type::String: return "string";
  }
  return "string";
}

std::optional<KeyValueStore::Type> ParseType(const unsigned char* text) {
  if (!text) return std::nullopt;
  const char* name = reinterpret_cast<const char*>(text);
  if (std::strcmp(name, "int") == 0) return KeyValueStore::Type::Int;
  if (std::strcmp(name, "float") == 0) return KeyValueStore::Type::Float;
  if (std::strcmp(name, "string") == 0) return KeyValueStore::Type::String;
  return std::nullopt;
}

// Resets a shared prepared statement when the call that used it ends, whatever the path.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
  ~StatementUse() {
    if (_statement) sqlite3_reset(_statement);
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
  if (db) {
    const char* message = sqlite3_errmsg(db);
    if (message && text != message) text += std::string(": ") + message;
  }
  return text;
}

// Errors that say the file itself is unusable. Busy, out of memory or I/O trouble say nothing about
// the file, so they must never get it moved aside.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_CANTOPEN:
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

// Checks that an open connection holds a store, then brings it into the store's mode. The checks
// come first so that a database that is not ours is moved aside exactly as it was found.
OpenAttempt Configure(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, SqliteStore::BUSY_TIMEOUT_MS);

  std::string check;
  int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return Failure(db, rc, "integrity check");
  if (check != "ok") return {OpenOutcome::Damaged, "integrity check: " + check};

  std::vector<std::string> columns;
  rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) { columns.push_back(ColumnText(s, 1)); });
  if (rc != SQLITE_OK) return Failure(db, rc, "schema");
  for (const char* wanted : {"key", "type", "value"}) {
    if (!columns.empty() && std::find(columns.begin(), columns.end(), wanted) == columns.end()) {
      return {OpenOutcome::Damaged, std::string("schema: table prefs has no column ") + wanted};
    }
  }

  // Two processes starting on a new file both switch it to WAL, and SQLite reports the loser busy
  // at once instead of calling the busy handler; wait for the winner here.
  std::string mode;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SqliteStore::BUSY_TIMEOUT_MS);
  while ((rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); })) != SQLITE_OK &&
         ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (rc != SQLITE_OK) return Failure(db, rc, "journal mode");
  if (mode != "wal" && mode != "memory") return {OpenOutcome::Unavailable, "journal mode is " + mode};
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, "synchronous");
  if (columns.empty()) {
    rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "create table");
  }
  return {};
}

// Reads whatever rows a damaged database still yields, so moving it aside loses as little as possible.
std::vector<Row> Salvage(sqlite3* db) {
  std::vector<Row> rows;
  Query(db, kSelectAll, [&](sqlite3_stmt* s) {
    const std::optional<KeyValueStore::Type> type = ParseType(sqlite3_column_text(s, 1));
    if (!type || sqlite3_column_type(s, 0) == SQLITE_NULL) return;
    Row row{ColumnText(s, 0), *type, 0LL};
    switch (*type) {
      case KeyValueStore::Type::Int: row.value = sqlite3_column_int64(s, 2); break;
      case KeyValueStore::Type::Float: row.value = sqlite3_column_double(s, 2); break;
      case KeyValueStore::Type::String: row.value = ColumnText(s, 2); break;
    }
    rows.push_back(std::move(row));
  });
  return rows;
}

std::string UtcTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames the database and its -wal/-shm companions to a free prefs.sqlite3.corrupt-<timestamp> name.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string* error) {
  namespace fs = std::filesystem;
  const std::string base = file.string() + ".corrupt-" + UtcTimestamp();
  fs::path aside = base;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    *error = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) fs::rename(companion, aside.string() + suffix, ec);
  }
  return aside;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dataDir) : _filePath(dataDir / FILE_NAME) {
  OpenFile();
}

SqliteStore::SqliteStore(InMemoryTag) { OpenMemoryFallback(); }

std::unique_ptr<SqliteStore> SqliteStore::InMemory() {
  return std::unique_ptr<SqliteStore>(new SqliteStore(InMemoryTag{}));
}

SqliteStore::~SqliteStore() { CloseDb(); }

void SqliteStore::OpenFile() {
  const std::string path = _filePath.string();
  auto attempt = [&]() -> OpenAttempt {
    const int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Failure(_db, rc, "open");
    OpenAttempt result = Configure(_db);
    if (result.outcome == OpenOutcome::Ok && !PrepareStatements()) {
      result = Failure(_db, sqlite3_errcode(_db), "prepare");
    }
    return result;
  };

  OpenAttempt first = attempt();
  std::error_code ec;
  // "Cannot open" only speaks against a file that is there; a missing directory is not damage.
  if (first.outcome == OpenOutcome::Damaged && !std::filesystem::exists(_filePath, ec)) {
    first.outcome = OpenOutcome::Unavailable;
  }
  if (first.outcome == OpenOutcome::Ok) {
    _persistent = true;
    return;
  }
  if (first.outcome == OpenOutcome::Unavailable) {
    Log::Error("Cannot open the key-value store " + path + " (" + first.reason +
               "); keeping values in memory for this session");
    CloseDb();
    OpenMemoryFallback();
    return;
  }

  std::vector<Row> rescued;
  if (_db) {
    rescued = Salvage(_db);
    // Closing the last connection would checkpoint the log into the file and delete it; the
    // damaged file and its log are to be kept exactly as found.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  CloseDb();
  std::string moveError;
  const std::optional<std::filesystem::path> aside = MoveAside(_filePath, &moveError);
  if (!aside) {
    Log::Error("The key-value store " + path + " is damaged (" + first.reason + ") and cannot be moved aside (" +
               moveError + "); keeping values in memory for this session");
    OpenMemoryFallback();
  } else {
    Log::Error("The key-value store " + path + " is damaged (" + first.reason + "); moved it to " +
               aside->string() + " and started a fresh store");
    const OpenAttempt fresh = attempt();
    if (fresh.outcome == OpenOutcome::Ok) {
      _persistent = true;
    } else {
      Log::Error("Cannot start a fresh key-value store at " + path + " (" + fresh.reason +
                 "); keeping values in memory for this session");
      CloseDb();
      OpenMemoryFallback();
    }
  }

  int carried = 0;
  for (const Row& row : rescued) {
    const bool ok = std::visit(
        [&](const auto& value) {
          using V = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<V, std::string>) {
            return Write(row.key, row.type, [&](sqlite3_stmt* s) {
              return sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            });
          } else if constexpr (std::is_same_v<V, double>) {
            return Write(row.key, row.type, [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); });
          } else {
            return Write(row.key, row.type, [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
          }
        },
        row.value);
    carried += ok ? 1 : 0;
  }
  if (carried > 0) Log::Info("Recovered " + std::to_string(carried) + " values from the damaged key-value store");
}

void SqliteStore::OpenMemoryFallback() {
  _persistent = false;
  if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      Configure(_db).outcome != OpenOutcome::Ok || !PrepareStatements()) {
    // Only an allocation failure gets here; every call below then reads defaults and logs.
    Log::Error("Cannot create an in-memory key-value store");
    CloseDb();
  }
}

bool SqliteStore::PrepareStatements() {
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  return prepare(kSelectValue, &_get) && prepare(kSelectHas, &_has) && prepare(kUpsert, &_put) &&
         prepare(kSelectKeys, &_keys);
}

void SqliteStore::FinalizeStatements() {
  for (sqlite3_stmt** statement : {&_get, &_has, &_put, &_keys}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
}

void SqliteStore::CloseDb() {
  FinalizeStatements();
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

void SqliteStore::LogFailure(const char* what, const std::string& key, int rc) const {
  Log::Error(std::string("Key-value store: cannot ") + what + " \"" + key + "\" (" + Describe(_db, rc) + ")");
}

template <class Read>
bool SqliteStore::Lookup(const std::string& key, Read read) const {
  if (!_get) return false;
  StatementUse use(_get);
  sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_get);
  if (rc == SQLITE_ROW) {
    read(_get);
    return true;
  }
  if (rc != SQLITE_DONE) LogFailure("read", key, rc);
  return false;
}

bool SqliteStore::HasKey(const std::string& key) const {
  if (!_has) return false;
  StatementUse use(_has);
  sqlite3_bind_text(_has, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_has);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("look up", key, rc);
  return rc == SQLITE_ROW;
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) const {
  int result = defaultValue;
  Lookup(key, [&](sqlite3_stmt* s) {
    if (ParseType(sqlite3_column_text(s, 0)) != Type::Int) return;
    const long long stored = sqlite3_column_int64(s, 1);
    result = static_cast<int>(std::clamp<long long>(stored, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
  });
  return result;
}

float SqliteStore::GetFloat(const std::string& key, float defaultValue) const {
  float result = defaultValue;
  Lookup(key, [&](sqlite3_stmt* s) {
    if (ParseType(sqlite3_column_text(s, 0)) == Type::Float) result = static_cast<float>(sqlite3_column_double(s, 1));
  });
  return result;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
  std::string result = defaultValue;
  Lookup(key, [&](sqlite3_stmt* s) {
    if (ParseType(sqlite3_column_text(s, 0)) == Type::String) result = ColumnText(s, 1);
  });
  return result;
}

std::optional<KeyValueStore::Type> SqliteStore::TypeOf(const std::string& key) const {
  std::optional<Type> result;
  Lookup(key, [&](sqlite3_stmt* s) { result = ParseType(sqlite3_column_text(s, 0)); });
  return result;
}

std::vector<std::pair<std::string, KeyValueStore::Type>> SqliteStore::Keys() const {
  std::vector<std::pair<std::string, Type>> keys;
  if (!_keys) return keys;
  StatementUse use(_keys);
  int rc;
  while ((rc = sqlite3_step(_keys)) == SQLITE_ROW) {
    if (const std::optional<Type> type = ParseType(sqlite3_column_text(_keys, 1))) {
      keys.emplace_back(ColumnText(_keys, 0), *type);
    }
  }
  if (rc != SQLITE_DONE) LogFailure("list", "keys", rc);
  return keys;
}

template <class Bind>
bool SqliteStore::Write(const std::string& key, Type type, Bind bindValue) {
  if (!_put) {
    Log::Error("Key-value store: cannot write \"" + key + "\" (no database)");
    return false;
  }
  StatementUse use(_put);
  sqlite3_bind_text(_put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(_put, 2, TypeName(type), -1, SQLITE_STATIC);
  bindValue(_put);
  // A lone statement in autocommit mode is one transaction: durable in the log once step returns.
  const int rc = sqlite3_step(_put);
  if (rc != SQLITE_DONE) {
    LogFailure("write", key, rc);
    return false;
  }
  return true;
}

bool SqliteStore::TrySetInt(const std::string& key, int value) {
  return Write(key, Type::Int, [&](sqlite3_stmt* s) { return sqlite3_bind_int(s, 3, value); });
}

bool SqliteStore::TrySetFloat(const std::string& key, float value) {
  return Write(key, Type::Float, [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); });
}

bool SqliteStore::TrySetString(const std::string& key, const std::string& value) {
  return Write(key, Type::String, [&](sqlite3_stmt* s) {
    return sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  });
}

void SqliteStore::SetInt(const std::string& key, int value) { TrySetInt(key, value); }
void SqliteStore::SetFloat(const std::string& key, float value) { TrySetFloat(key, value); }
void SqliteStore::SetString(const std::string& key, const std::string& value) { TrySetString(key, value); }

}  // namespace dm
