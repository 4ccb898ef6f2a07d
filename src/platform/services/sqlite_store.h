// The desktop key-value store: one SQLite database, prefs.sqlite3, in the data directory.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/key_value_store.h"
#include "platform/services/prefs_table.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dm {

// One table `prefs(key, type, value)` in WAL mode with synchronous=NORMAL: a value is in the
// database's log as soon as its write returns and survives the process being killed (a power cut
// may lose the last writes, never the file).
//
// Opening sorts trouble into two kinds. A file that is not a store (not SQLite, a failed
// integrity check, a `prefs` table of another real shape: see prefs_table::CheckShape) is
// salvaged all or nothing: the rows that still read go into a complete copy, the damaged file
// (with its -wal and -shm) moves to prefs.sqlite3.corrupt-<UTC timestamp> and the copy takes its
// place; a start killed half-way is finished by the next one (see store_files::Salvage).
// Anything else (no permission, read-only, I/O error, a lock held too long, a link or a special
// file in the file's place or its companions') leaves the files alone and the session runs on an
// in-memory store, with one error line; the next start finds every value.
//
// A write during play that meets another process's lock waits only briefly (Options::writeWaitMs);
// the value then stays pending in memory, where reads see it, and is retried once per frame (at
// most every RETRY_INTERVAL_MS, through the main thread's queue), on later reads and writes, at
// Flush() and when the store closes. It is never dropped. Typed reads are strict: a key stored
// with another type reads as the default. Main thread only.
class SqliteStore : public KeyValueStore {
 public:
  static constexpr const char* FILE_NAME = "prefs.sqlite3";
  // Longest wait for another process's lock while opening and for the last writes when closing.
  static constexpr int BUSY_TIMEOUT_MS = 5000;
  // Longest wait of one write during play: a quarter of a frame at 60 fps, enough for a tool's
  // short transaction to end; a longer lock leaves the value pending instead of stalling frames.
  static constexpr int PLAY_WRITE_WAIT_MS = 4;
  // Least time between two retries of pending values (each waits PLAY_WRITE_WAIT_MS at most).
  static constexpr int RETRY_INTERVAL_MS = 100;
  // How long a write that must report its outcome (the Try... writes of the tools) waits for
  // another writer: as long as opening, since a busy store is not a failed one.
  static constexpr int TRY_WRITE_WAIT_MS = BUSY_TIMEOUT_MS;

  struct Options {
    // How long a write waits for another process's lock before it is kept pending. The tools,
    // which have no frame to keep, wait as long as opening does.
    int writeWaitMs = PLAY_WRITE_WAIT_MS;
    // Least time between two retries of values that wait for a lock.
    int retryIntervalMs = RETRY_INTERVAL_MS;
    // Log "Key-value store: writing KEY = VALUE" (VALUE as JSON) before each write, so a test that
    // kills the process can tell what the store must hold afterwards.
    bool traceWrites = false;
  };

  // Opens or creates <dataDir>/prefs.sqlite3. The directory must exist (see EnsureDataDir).
  explicit SqliteStore(const std::filesystem::path& dataDir);
  SqliteStore(const std::filesystem::path& dataDir, Options options);
  // A store that keeps its values in memory only.
  static std::unique_ptr<SqliteStore> InMemory();
  // Writes what is still pending (waiting up to BUSY_TIMEOUT_MS), then closes.
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // False when the store runs in memory, because it was asked to or because no file could be used.
  bool IsPersistent() const { return _persistent; }
  const std::filesystem::path& FilePath() const { return _filePath; }

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue) const override;
  float GetFloat(const std::string& key, float defaultValue) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  void SetInt(const std::string& key, int value) override;
  // A value that is not a finite number is refused with an error line; the stored one stays.
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  std::vector<std::pair<std::string, Type>> Keys() const override;
  std::optional<Type> TypeOf(const std::string& key) const override;
  // Writes every pending value now; true when nothing is left pending.
  bool Flush() override;

  // The writes above for tools: true when the value reached the database, waiting for another
  // writer up to TRY_WRITE_WAIT_MS. A failed write is logged with its reason (also in
  // LastError()) and not kept pending; the caller reports it.
  bool TrySetInt(const std::string& key, int value);
  bool TrySetFloat(const std::string& key, float value);
  bool TrySetString(const std::string& key, const std::string& value);
  // Removes key; true when it is gone from the database (also when it was never there).
  bool TryDelete(const std::string& key);

  // Values written but not yet in the database (another process held the lock).
  size_t PendingCount() const { return _pending.size(); }
  // The reason of the last failed write or delete.
  const std::string& LastError() const { return _lastError; }

  using Entry = prefs_table::Entry;

 private:
  struct InMemoryTag {};
  explicit SqliteStore(InMemoryTag);

  void OpenFile();
  void RunInMemory(const std::string& why, const prefs_table::Rows& rows);
  void OpenMemoryFallback(const prefs_table::Rows& rows = {});
  void SalvageDamaged(const std::string& reason);
  bool PrepareStatements();
  void FinalizeStatements();
  void CloseDb();
  // Installs the busy handler that waits up to ms for another connection's lock.
  void SetWait(int ms) const;
  static int OnBusy(void* store, int attempts);
  // Writes every pending value in one transaction; returns the SQLite result code.
  int WritePending(int waitMs) const;
  // During a lock episode, retries at most every RETRY_INTERVAL_MS.
  void RetryIfDue() const;
  // Asks the main thread's queue to run RetryIfDue next frame, and again while values wait.
  void ScheduleRetry() const;
  void Put(const std::string& key, Entry entry);
  void TraceWrite(const std::string& key, const Entry& entry) const;
  bool TryPut(const std::string& key, Entry entry);
  const Entry* Pending(const std::string& key) const;
  // Runs the lookup statement for key; on a row, calls read(entry) and returns true.
  template <class Read>
  bool Lookup(const std::string& key, Read read) const;
  void LogFailure(const char* what, const std::string& key, int rc) const;

  std::filesystem::path _filePath;
  bool _persistent = false;
  int _writeWaitMs = PLAY_WRITE_WAIT_MS;
  int _retryIntervalMs = RETRY_INTERVAL_MS;
  bool _traceWrites = false;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _get = nullptr;
  sqlite3_stmt* _put = nullptr;
  sqlite3_stmt* _delete = nullptr;
  sqlite3_stmt* _keys = nullptr;
  // Reads may retry pending writes, so the write state is mutable.
  mutable std::map<std::string, Entry> _pending;
  mutable std::chrono::steady_clock::time_point _lastAttempt{};
  mutable bool _lockEpisode = false;
  mutable bool _retryScheduled = false;
  // The busy handler's budget for the statement being run, and when its waiting began.
  mutable int _waitMs = 0;
  mutable std::chrono::steady_clock::time_point _waitStart{};
  mutable std::string _lastError;
  // Posted retries hold this weakly, so one that runs after the store is gone does nothing.
  std::shared_ptr<const SqliteStore*> _self = std::make_shared<const SqliteStore*>(this);
};

}  // namespace dm
