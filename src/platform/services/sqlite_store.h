// The desktop key-value store: one SQLite database, prefs.sqlite3, in the data directory.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dm {

// One table `prefs(key, type, value)`; every write is its own transaction in WAL mode with
// synchronous=NORMAL, so a value is in the database file's log as soon as its write returns and
// survives the process being killed (a power cut may lose the last writes, never the file).
//
// A file that cannot be opened or read (not a database, damaged, wrong schema) is renamed to
// prefs.sqlite3.corrupt-<UTC timestamp> together with its -wal/-shm files, an error line is
// logged, whatever rows could still be read are carried over, and a fresh database is started.
// If no file can be used at all the store keeps working in memory for the session.
//
// Typed reads are strict: a key stored with another type reads as the default. A second process
// on the same directory waits for locks (busy timeout) instead of failing. Used from the main
// thread only: the prepared statements are shared between calls.
class SqliteStore : public KeyValueStore {
 public:
  static constexpr const char* FILE_NAME = "prefs.sqlite3";
  static constexpr int BUSY_TIMEOUT_MS = 5000;

  // Opens or creates <dataDir>/prefs.sqlite3. The directory must exist (see EnsureDataDir).
  explicit SqliteStore(const std::filesystem::path& dataDir);
  // A store that keeps its values in memory only.
  static std::unique_ptr<SqliteStore> InMemory();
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
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  std::vector<std::pair<std::string, Type>> Keys() const override;
  std::optional<Type> TypeOf(const std::string& key) const override;

  // The writes above, reporting whether the value reached the database (the failure is logged).
  bool TrySetInt(const std::string& key, int value);
  bool TrySetFloat(const std::string& key, float value);
  bool TrySetString(const std::string& key, const std::string& value);

 private:
  struct InMemoryTag {};
  explicit SqliteStore(InMemoryTag);

  void OpenFile();
  void OpenMemoryFallback();
  bool PrepareStatements();
  void FinalizeStatements();
  void CloseDb();
  template <class Bind>
  bool Write(const std::string& key, Type type, Bind bindValue);
  // Runs the lookup statement for key; on a row, calls read(statement) and returns true.
  template <class Read>
  bool Lookup(const std::string& key, Read read) const;
  void LogFailure(const char* what, const std::string& key, int rc) const;

  std::filesystem::path _filePath;
  bool _persistent = false;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _get = nullptr;
  sqlite3_stmt* _has = nullptr;
  sqlite3_stmt* _put = nullptr;
  sqlite3_stmt* _keys = nullptr;
};

}  // namespace dm
