// An in-memory key-value store and a fixture that installs it as the game's store, for tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/services/key_value_store.h"

namespace dm::test {

// Same typed semantics as the SQLite store (a key read with another type gives the default),
// without touching the disk. Counts writes so a test can tell that a value was stored "at once".
class MemoryStore : public KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue) const override;
  float GetFloat(const std::string& key, float defaultValue) const override;
  std::string GetString(const std::string& key, const std::string& defaultValue) const override;
  void SetInt(const std::string& key, int value) override;
  void SetFloat(const std::string& key, float value) override;
  void SetString(const std::string& key, const std::string& value) override;
  std::vector<std::pair<std::string, Type>> Keys() const override;
  std::optional<Type> TypeOf(const std::string& key) const override;

  int WriteCount() const { return _writes; }
  void Clear() { _values.clear(); }

 private:
  std::map<std::string, Value> _values;
  int _writes = 0;
};

// Installs a fresh MemoryStore as Prefs::Store() for its lifetime and puts back whatever store
// was installed before (also none). Use as a member of a test fixture or a local in a test.
class ScopedMemoryPrefs {
 public:
  ScopedMemoryPrefs();
  ~ScopedMemoryPrefs();
  ScopedMemoryPrefs(const ScopedMemoryPrefs&) = delete;
  ScopedMemoryPrefs& operator=(const ScopedMemoryPrefs&) = delete;

  MemoryStore& Store() { return *_store; }

 private:
  std::shared_ptr<MemoryStore> _store;
  std::shared_ptr<KeyValueStore> _previous;
};

}  // namespace dm::test
