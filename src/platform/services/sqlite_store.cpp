// SQLite-backed key-value store: opening, salvaging damaged files and the typed reads and writes.
#include "platform/services/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/services/sqlite_store_files.h"
#include "platform/services/sqlite_util.h"

namespace dm {

namespace {

using Type = KeyValueStore::Type;
using prefs_table::Rows;
using sqlite::ColumnText;
using sqlite::Describe;
using sqlite::IsBusy;
using sqlite::Query;

// Keeps typed values in a SQLite table with a map of pending values in front of it. Opening ends
// with the file in use, with a fresh file holding what could be salvaged, or with an in-memory
// database for the session. A write first enters _pending, then WritePending tries to move the
// whole map into the database. Reads look in _pending before the table, so a value still waiting
// is the one returned. When a plain Set cannot be written, a lock episode begins: later Sets
// mostly just queue, and a task on the main thread retries until a write succeeds.
constexpr const char* kSelectValue = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectKeys = "SELECT key, type FROM prefs ORDER BY key";

// Resets a shared prepared statement when the call that used it ends, whatever the path.
class StatementUse {
 public:
  // A null statement is allowed and makes the destructor do nothing. The statement is only
  // borrowed; FinalizeStatements ends its life.
  explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
  ~StatementUse() {
    if (_statement) {
      // A statement left in the middle of its rows would keep its read transaction open. Clearing
      // the bindings also drops the pointers to key text that were bound without a copy.
      sqlite3_reset(_statement);
      sqlite3_clear_bindings(_statement);
    }
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* _statement;
};

// Decides what happens to the file: Damaged leads to salvage, which may move it aside, while
// Unavailable leaves it in place and the session runs in memory.
enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenAttempt {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string reason;
};

// Only these say that the file's contents are not a store. Cannot-open, permission, read-only,
// busy, out of memory and I/O errors say nothing about the contents, so they never get it moved.
bool IsDamage(int rc) {
  // The low byte is the primary code and the higher bits add detail, so SQLITE_CORRUPT_VTAB, 267,
  // masks to 11, which is SQLITE_CORRUPT.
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
  return {IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable, std::string(step) + ": " + Describe(db, rc)};
}

// Checks that an open connection holds a store, then brings it into the store's mode. The checks
// come first so that a database that is not ours is salvaged from exactly what was found.
OpenAttempt Configure(sqlite3* db, bool* readOnly) {
  sqlite3_extended_result_codes(db, 1);

  std::string check;
  // The argument stops the check at the first problem. The single row says "ok" when none is found
  // and describes the problem otherwise, so a successful query alone proves nothing.
  int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return Failure(db, rc, "integrity check");
  if (check != "ok") return {OpenOutcome::Damaged, "integrity check: " + check};

  // A missing table is no damage: a newly created file has none, and the table is added at the end
  // once the modes are set.
  const prefs_table::Shape shape = prefs_table::CheckShape(db);
  switch (shape.verdict) {
    case prefs_table::Shape::Verdict::Fits:
    case prefs_table::Shape::Verdict::Absent: break;
    case prefs_table::Shape::Verdict::NotAStore: return {OpenOutcome::Damaged, shape.reason};
    case prefs_table::Shape::Verdict::Unreadable: return Failure(db, shape.rc, "schema");
  }
  // Reported apart from other failures through readOnly, so that OpenFile knows the contents
  // passed the checks and can still read the rows.
  if (sqlite3_db_readonly(db, "main") == 1) {
    *readOnly = true;
    return {OpenOutcome::Unavailable, "the file is read-only for this user"};
  }

  // Two processes starting on a new file both switch it to WAL, and SQLite reports the loser busy
  // at once instead of calling the busy handler; wait for the winner here.
  std::string mode;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SqliteStore::BUSY_TIMEOUT_MS);
  // Only a busy result is tried again, every 2 ms until the deadline; any other error ends the
  // loop at once and is classified below.
  while ((rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); })) != SQLITE_OK &&
         IsBusy(rc) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (rc != SQLITE_OK) return Failure(db, rc, "journal mode");
  if (mode != "wal" && mode != "memory") return {OpenOutcome::Unavailable, "journal mode is " + mode};
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc, "synchronous");
  if (shape.verdict == prefs_table::Shape::Verdict::Absent) {
    rc = sqlite3_exec(db, prefs_table::kCreateSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Failure(db, rc, "create table");
  }
  return {};
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dataDir) : SqliteStore(dataDir, Options{}) {}

// Negative waits count as 0: a write then gives up on a locked database at once, and a retry is
// due whenever it is asked for.
SqliteStore::SqliteStore(const std::filesystem::path& dataDir, Options options)
    : _filePath(dataDir / FILE_NAME),
      _writeWaitMs(std::max(0, options.writeWaitMs)),
      _retryIntervalMs(std::max(0, options.retryIntervalMs)),
      _traceWrites(options.traceWrites) {
  OpenFile();
}

SqliteStore::SqliteStore(InMemoryTag) { OpenMemoryFallback(); }

std::unique_ptr<SqliteStore> SqliteStore::InMemory() {
  return std::unique_ptr<SqliteStore>(new SqliteStore(InMemoryTag{}));
}

SqliteStore::~SqliteStore() {
  // The last chance to store what still waits, so it uses the long opening wait instead of the
  // short write wait. If that fails too, the log names each lost key.
  if (!_pending.empty() && WritePending(BUSY_TIMEOUT_MS) != SQLITE_OK) {
    std::string keys;
    for (const auto& [key, entry] : _pending) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    Log::Error("Key-value store: closing with " + std::to_string(_pending.size()) + " values unwritten (" +
               _lastError + "): " + keys);
  }
  CloseDb();
}

void SqliteStore::RunInMemory(const std::string& why, const Rows& rows) {
  Log::Error("Cannot open the key-value store " + _filePath.string() + " (" + why +
             "); leaving it as it is and keeping " +
             (rows.empty() ? std::string("values") : std::to_string(rows.size()) + " values read from it") +
             " in memory for this session");
  // Closing comes first because both databases use the same _db and statement members. The rows
  // were copied out by the caller while the file was still open.
  CloseDb();
  OpenMemoryFallback(rows);
}

// The lock is a local and so is held until this method returns, through any salvage. An
// interrupted salvage is finished before anything else looks at the file, since it can change
// which file stands at the path.
void SqliteStore::OpenFile() {
  const std::string path = _filePath.string();
  const store_files::OpeningLock opening(_filePath.parent_path(), BUSY_TIMEOUT_MS);
  if (!opening.Held()) {
    // No directory (nothing to open anyway) or another process opening it for too long.
    return RunInMemory(std::filesystem::is_directory(_filePath.parent_path())
                           ? "another process has been opening it for too long"
                           : "its directory cannot be opened",
                       {});
  }
  store_files::FinishInterruptedSalvage(_filePath);
  if (store_files::SalvagedCopyWaiting(_filePath)) {
    // Starting a new store here would be overwritten by that copy at a later start.
    return RunInMemory("a salvaged copy of it waits beside it and cannot be put in place", {});
  }
  // The log and journal files beside the store are checked as well, because SQLite opens them by
  // itself from the main path.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    if (std::optional<std::string> why = store_files::NotARegularFile(path + suffix)) return RunInMemory(*why, {});
  }

  bool readOnly = false;
  int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  SetWait(BUSY_TIMEOUT_MS);
  OpenAttempt first = rc != SQLITE_OK ? Failure(_db, rc, "open") : Configure(_db, &readOnly);
  // Statements are prepared only after Configure, which makes sure that the table they name
  // exists.
  if (first.outcome == OpenOutcome::Ok && !PrepareStatements()) first = Failure(_db, sqlite3_errcode(_db), "prepare");

  if (first.outcome == OpenOutcome::Ok) {
    _persistent = true;
    // Opening may wait long for another process; from here on the shorter write wait applies.
    SetWait(_writeWaitMs);
    return;
  }
  if (first.outcome == OpenOutcome::Unavailable) {
    // A readable file that cannot be written still shows the player's progress this session.
    return RunInMemory(first.reason, readOnly ? prefs_table::ReadRows(_db) : Rows{});
  }
  SalvageDamaged(first.reason);
}

void SqliteStore::SalvageDamaged(const std::string& reason) {
  const std::string path = _filePath.string();
  Rows rows;
  if (_db) {
    // Rows must be read before the connection closes; they are all that can be carried over into
    // the fresh store.
    rows = prefs_table::ReadRows(_db);
    // Closing the last connection would checkpoint the log into the file and delete it; the
    // damaged file and its log are to be kept exactly as found.
    sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  CloseDb();

  // Three results follow: not replaced, so the rows live in memory; replaced and opened, so the
  // store is persistent; replaced but not opened, so memory again. The rows read from the damaged
  // file are kept in each case.
  const store_files::SalvageOutcome salvage = store_files::Salvage(_filePath, rows);
  if (!salvage.replaced) {
    Log::Error("The key-value store " + path + " is damaged (" + reason + ") and cannot be salvaged now (" +
               salvage.error + (salvage.damagedMoved ? "; the damaged file is " + salvage.aside.string() : "") +
               "); keeping " + std::to_string(rows.size()) + " values read from it in memory for this session");
    return OpenMemoryFallback(rows);
  }
  Log::Error("The key-value store " + path + " is damaged (" + reason + "); moved it to " + salvage.aside.string() +
             " and started a fresh store");
  if (!rows.empty()) Log::Info("Recovered " + std::to_string(rows.size()) + " values from the damaged key-value store");

  bool readOnly = false;
  // No create flag here: the salvage has put a file in place, and if it is missing the open must
  // fail instead of quietly starting an empty store.
  const int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  SetWait(BUSY_TIMEOUT_MS);
  OpenAttempt fresh = rc != SQLITE_OK ? Failure(_db, rc, "open") : Configure(_db, &readOnly);
  if (fresh.outcome == OpenOutcome::Ok && !PrepareStatements()) fresh = Failure(_db, sqlite3_errcode(_db), "prepare");
  if (fresh.outcome == OpenOutcome::Ok) {
    _persistent = true;
    SetWait(_writeWaitMs);
    return;
  }
  Log::Error("Cannot open the salvaged key-value store " + path + " (" + fresh.reason +
             "); keeping values in memory for this session");
  CloseDb();
  OpenMemoryFallback(rows);
}

void SqliteStore::OpenMemoryFallback(const Rows& rows) {
  _persistent = false;
  bool readOnly = false;
  if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      Configure(_db, &readOnly).outcome != OpenOutcome::Ok || !PrepareStatements()) {
    // Only an allocation failure gets here; every value then stays pending in memory.
    Log::Error("Cannot create an in-memory key-value store");
    CloseDb();
  }
  // The rows take the normal write path, so they enter the memory database in one transaction.
  // Without a database they stay in _pending, where Lookup still finds them.
  for (const auto& [key, entry] : rows) _pending[key] = entry;
  WritePending(0);
}

bool SqliteStore::PrepareStatements() {
  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  // Stops at the first failure and may leave some statements prepared; CloseDb finalizes whichever
  // exist.
  return prepare(kSelectValue, &_get) && prepare(prefs_table::kUpsertSql, &_put) && prepare(kDelete, &_delete) &&
         prepare(kSelectKeys, &_keys);
}

void SqliteStore::FinalizeStatements() {
  // Finalizing a null statement is a harmless no-op, so this also suits a store that was only
  // partly opened.
  for (sqlite3_stmt** statement : {&_get, &_put, &_delete, &_keys}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
}

void SqliteStore::CloseDb() {
  // Statements go first, because sqlite3_close_v2 keeps a connection alive for as long as any of
  // them remains.
  FinalizeStatements();
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

// The handler receives this object's address and reads _waitMs through it, so a new wait takes
// effect at once.
void SqliteStore::SetWait(int ms) const {
  _waitMs = ms;
  if (_db) sqlite3_busy_handler(_db, &SqliteStore::OnBusy, const_cast<SqliteStore*>(this));
}

// SQLite's own busy timeout sleeps ever longer (up to 100 ms) between looks at the lock, so a
// writer that takes the lock again and again (another game process, a test) can win every look
// and the wait runs out. Looking often gives the waiting write its turn.
int SqliteStore::OnBusy(void* store, int attempts) {
  const auto* self = static_cast<const SqliteStore*>(store);
  const auto now = std::chrono::steady_clock::now();
  // SQLite counts attempts from 0 for each lock it waits on, so the clock starts anew with each
  // wait. Returning 0 gives up and lets the call report busy. The first 20 looks are 100 µs apart,
  // about 2 ms in all, and later ones 500 µs.
  if (attempts == 0) self->_waitStart = now;
  if (now - self->_waitStart >= std::chrono::milliseconds(self->_waitMs)) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(attempts < 20 ? 100 : 500));
  return 1;
}

void SqliteStore::LogFailure(const char* what, const std::string& key, int rc) const {
  Log::Error(std::string("Key-value store: cannot ") + what + " \"" + key + "\" (" + Describe(_db, rc) + ")");
}

// Writes all pending values or none. On success the map is emptied and any lock episode ends,
// whichever caller got through; on failure the map is untouched and _lastError says why.
int SqliteStore::WritePending(int waitMs) const {
  if (_pending.empty()) return SQLITE_OK;
  // Stamped even when there is no database, so that RetryIfDue spaces those attempts too.
  _lastAttempt = std::chrono::steady_clock::now();
  if (!_put) {
    _lastError = "no database";
    return SQLITE_CANTOPEN;
  }
  SetWait(waitMs);
  // Several pending values go in one transaction, so a retry stores all of them or none.
  const bool batch = _pending.size() > 1;
  // IMMEDIATE takes the write lock at the start, so a competing writer is met here and not halfway
  // through the batch.
  int rc = batch ? sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
  for (auto it = _pending.begin(); rc == SQLITE_OK && it != _pending.end(); ++it) {
    StatementUse use(_put);
    prefs_table::BindUpsert(_put, it->first, it->second);
    // A lone statement in autocommit mode is one transaction: durable in the log once step returns.
    rc = sqlite3_step(_put);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  if (batch && rc == SQLITE_OK) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Described before the rollback, which would replace the connection's error message with its
    // own result.
    _lastError = Describe(_db, rc);
    // A failed BEGIN opens no transaction, and some errors make SQLite roll back by itself;
    // autocommit is then on and a ROLLBACK would itself be an error.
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

// Called from reads, writes and the posted task alike; the interval since the last attempt keeps
// them from each paying the lock wait.
void SqliteStore::RetryIfDue() const {
  if (!_lockEpisode) return;
  if (std::chrono::steady_clock::now() - _lastAttempt < std::chrono::milliseconds(_retryIntervalMs)) return;
  WritePending(_writeWaitMs);
}

void SqliteStore::ScheduleRetry() const {
  if (_retryScheduled) return;
  _retryScheduled = true;
  // The task holds only a weak pointer, so one that runs after the store is gone finds nothing and
  // returns. The flag allows one queued task at a time.
  MainThread::Post([weak = std::weak_ptr<const SqliteStore*>(_self)] {
    const std::shared_ptr<const SqliteStore*> self = weak.lock();
    if (!self) return;
    const SqliteStore& store = **self;
    store._retryScheduled = false;
    store.RetryIfDue();
    // Queued again from inside the queue's run, so it comes back next frame, not at once.
    if (store._lockEpisode) store.ScheduleRetry();
  });
}

bool SqliteStore::Flush() { return WritePending(_writeWaitMs) == SQLITE_OK; }

void SqliteStore::TraceWrite(const std::string& key, const Entry& entry) const {
  if (!_traceWrites) return;
  nlohmann::json value;
  if (const auto* number = std::get_if<long long>(&entry.value)) value = *number;
  if (const auto* real = std::get_if<double>(&entry.value)) value = *real;
  if (const auto* text = std::get_if<std::string>(&entry.value)) value = *text;
  // The replace handler matters: by default dump throws on text that is not valid UTF-8, and a
  // trace must not stop a write.
  Log::Info("Key-value store: writing " + key + " = " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Never reports failure to the caller: the value is readable from _pending at once and reaches the
// database now or in a later retry. Setting one key twice while waiting keeps the last value.
void SqliteStore::Put(const std::string& key, Entry entry) {
  TraceWrite(key, entry);
  _pending[key] = std::move(entry);
  // While an earlier retry is not due, the value just joins the pending ones: one short wait per
  // retry interval, not one per write.
  if (_lockEpisode) return RetryIfDue();
  const int rc = WritePending(_writeWaitMs);
  if (rc == SQLITE_OK) return;
  // Any failure starts the episode, not only a lock. It is logged once here, and further Sets stay
  // quiet until a write succeeds.
  _lockEpisode = true;
  Log::Error("Key-value store: cannot write \"" + key + "\" yet (" + _lastError + "); keeping " +
             std::to_string(_pending.size()) + " values in memory and retrying");
  ScheduleRetry();
}

// Stores the value now or not at all. Other pending values go in the same transaction, so a
// failure in any of them fails this call too.
bool SqliteStore::TryPut(const std::string& key, Entry entry) {
  std::optional<Entry> previous;
  if (const Entry* pending = Pending(key)) previous = *pending;
  _pending[key] = std::move(entry);
  const int rc = WritePending(TRY_WRITE_WAIT_MS);
  if (rc == SQLITE_OK) return true;
  LogFailure("write", key, rc);
  // Puts back what waited under this key before, so that a later retry cannot write the value the
  // caller was told had failed.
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

// Returns whether the key is there, and calls read only when a typed value was found. A read error
// is logged and then looks like a missing key.
template <class Read>
bool SqliteStore::Lookup(const std::string& key, Read read) const {
  RetryIfDue();
  if (const Entry* pending = Pending(key)) {
    read(*pending);
    return true;
  }
  if (!_get) return false;
  StatementUse use(_get);
  // SQLITE_STATIC makes SQLite use the key's bytes without copying; key outlives the step, and
  // StatementUse clears the binding on return.
  sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_get);
  if (rc == SQLITE_ROW) {
    const std::optional<Type> type = prefs_table::ParseType(sqlite3_column_text(_get, 0));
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

// True even for a row of unknown type, although TypeOf gives nothing for that key and Keys leaves
// it out.
bool SqliteStore::HasKey(const std::string& key) const {
  return Lookup(key, [](const Entry&) {});
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) const {
  int result = defaultValue;
  Lookup(key, [&](const Entry& entry) {
    // Types are not converted: a key holding a float or a string reads as the default.
    if (entry.type != Type::Int) return;
    const long long stored = std::get<long long>(entry.value);
    // The column holds 64 bits, so a stored 3000000000 reads as 2147483647 instead of wrapping
    // round to a negative number.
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

// Merges the table with the pending values, which win when both have a key. The map keeps the
// result sorted and free of duplicates. If stepping fails partway, the keys read so far are still
// returned.
std::vector<std::pair<std::string, KeyValueStore::Type>> SqliteStore::Keys() const {
  RetryIfDue();
  std::map<std::string, Type> keys;
  if (_keys) {
    StatementUse use(_keys);
    int rc;
    while ((rc = sqlite3_step(_keys)) == SQLITE_ROW) {
      if (const std::optional<Type> type = prefs_table::ParseType(sqlite3_column_text(_keys, 1))) {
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
  // Infinity and NaN are refused before they reach _pending, so the value already stored or
  // waiting remains.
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
    // Set by hand because no SQLite call runs on this path to supply an error text.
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
  if (!_delete) {
    _lastError = "no database";
    return false;
  }
  std::optional<Entry> pending;
  if (const Entry* waiting = Pending(key)) pending = *waiting;
  // The waiting value is dropped as well, otherwise the next retry would bring the key back. If
  // the delete fails it is restored below.
  _pending.erase(key);
  SetWait(TRY_WRITE_WAIT_MS);
  StatementUse use(_delete);
  sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(_delete);
  SetWait(_writeWaitMs);
  // Deleting a key that has no row also ends in SQLITE_DONE, so the call then returns true.
  if (rc != SQLITE_DONE) {
    _lastError = Describe(_db, rc);
    LogFailure("delete", key, rc);
    if (pending) _pending[key] = *pending;
    return false;
  }
  return true;
}

}  // namespace dm
